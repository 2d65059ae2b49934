#include "platform/CommandLine.h"

namespace platform {

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Whether the argument starting at `at` is a /D= switch, which takes the rest of the line.
bool RestOfLine(std::string_view line, std::size_t at) {
  return line.size() - at >= 3 && line[at] == '/' && (line[at + 1] == 'D' || line[at + 1] == 'd') &&
         line[at + 2] == '=';
}

}  // namespace

std::vector<std::string> SplitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  bool first = true;  // the program's name
  while (true) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size()) break;
    if (!first && RestOfLine(line, i)) {
      std::size_t end = line.size();
      while (end > i && Blank(line[end - 1])) --end;
      std::string_view folder = line.substr(i + 3, end - i - 3);
      // One pair of quotes around the whole folder is taken off: no Windows name holds a quote.
      if (folder.size() >= 2 && folder.front() == '"' && folder.find('"', 1) == folder.size() - 1)
        folder = folder.substr(1, folder.size() - 2);
      args.push_back(std::string(line.substr(i, 3)) + std::string(folder));
      break;
    }
    std::string arg;
    bool quoted = false;
    for (; i < line.size() && (quoted || !Blank(line[i])); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        arg += line[i];
    }
    if (!first) args.push_back(std::move(arg));
    first = false;
  }
  return args;
}

}  // namespace platform
