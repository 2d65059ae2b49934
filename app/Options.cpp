#include "app/Options.h"

#include <span>
#include <string_view>

#include "platform/Text.h"

namespace varnel {

namespace {

// An installer-style switch: "/" and a name matched without regard to case, with "=value"
// when `value` is asked for.
bool Switch(std::string_view arg, std::string_view name) {
  return arg.size() == name.size() + 1 && arg[0] == '/' &&
         platform::EqualsIgnoreAsciiCase(arg.substr(1), name);
}
bool SwitchWithValue(std::string_view arg, std::string_view name, std::string& value) {
  if (arg.size() < name.size() + 2 || arg[0] != '/' || arg[name.size() + 1] != '=' ||
      !platform::EqualsIgnoreAsciiCase(arg.substr(1, name.size()), name))
    return false;
  value = std::string(arg.substr(name.size() + 2));
  return true;
}
bool AnySwitch(std::string_view arg, std::span<const std::string_view> names) {
  for (std::string_view name : names)
    if (Switch(arg, name)) return true;
  return false;
}
bool AnySwitchWithValue(std::string_view arg, std::span<const std::string_view> names) {
  std::string value;
  for (std::string_view name : names)
    if (SwitchWithValue(arg, name, value)) return true;
  return false;
}

// The switches of installer templates that are --silent.
constexpr std::string_view kSilentSwitches[] = {"SILENT", "VERYSILENT", "SUPPRESSMSGBOXES", "S",
                                                "QN"};
// Switches of Inno Setup and NSIS command lines that have no meaning here: no start-up prompt
// to skip, no cancel button, no restart made by the program itself (a file held open waits for
// the next one, with --keep-going), no application closed or started again, no program group,
// icons, languages, tasks, components or set-up types; an installation per machine (/ALLUSERS)
// or per user (/CURRENTUSER) writes the same files into the product's folder; and NSIS's /NCRC
// skips a check of its own data, while this program always checks its stores. Accepted,
// ignored, named in the log.
constexpr std::string_view kIgnoredSwitches[] = {"SP-",
                                                 "NOCANCEL",
                                                 "NORESTART",
                                                 "CLOSEAPPLICATIONS",
                                                 "NOCLOSEAPPLICATIONS",
                                                 "FORCECLOSEAPPLICATIONS",
                                                 "NOFORCECLOSEAPPLICATIONS",
                                                 "LOGCLOSEAPPLICATIONS",
                                                 "RESTARTAPPLICATIONS",
                                                 "NORESTARTAPPLICATIONS",
                                                 "NOICONS",
                                                 "ALLUSERS",
                                                 "CURRENTUSER",
                                                 "NCRC"};
constexpr std::string_view kIgnoredSwitchesWithValue[] = {"LANG",       "TASKS", "MERGETASKS",
                                                          "COMPONENTS", "TYPE",  "GROUP"};

// A whole number of seconds, 0 to a day.
bool Seconds(const std::string& text, int& seconds) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 86400) return false;
  seconds = value;
  return true;
}

// An exit code given on the command line: a whole number from 0 to 65535.
bool ExitCodeNumber(const std::string& text, int& code) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 65535) return false;
  code = value;
  return true;
}

// "--name VALUE" or "--name=VALUE"; moves `i` past the value.
enum class Valued { kNo, kYes, kMissing };
Valued LongWithValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                     std::string& value) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) return Valued::kMissing;
    value = args[++i];
    return Valued::kYes;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return Valued::kYes;
  }
  return Valued::kNo;
}

// The log's spellings: --log FILE, --log=FILE, /LOG=FILE, /LOG (an empty text: the default
// log; "/LOG=" alone is taken the same way). Moves `i` past the value.
Valued LogArgument(const std::vector<std::string>& args, std::size_t& i, std::string& value) {
  if (const Valued log = LongWithValue(args, i, "--log", value); log != Valued::kNo)
    return log == Valued::kYes && value.empty() ? Valued::kMissing : log;
  if (SwitchWithValue(args[i], "LOG", value)) return Valued::kYes;
  if (Switch(args[i], "LOG")) {
    value.clear();
    return Valued::kYes;
  }
  return Valued::kNo;
}

// Whether `word` alone is one of the options or switches this program knows.
bool KnownOption(const std::string& word) {
  static constexpr std::string_view kLong[] = {"--silent", "--repair",     "--list",
                                               "--verify", "--strict",     "--help",
                                               "-h",       "--keep-going", "--version"};
  for (std::string_view option : kLong)
    if (word == option) return true;
  for (std::string_view prefix : {"--root", "--log", "--report", "--wait", "--summary", "--csv"})
    if (word.starts_with(prefix) && (word.size() == prefix.size() || word[prefix.size()] == '='))
      return true;
  static constexpr std::string_view kOthers[] = {"?", "HELP", "LOG", "REPAIR", "KEEPGOING"};
  static constexpr std::string_view kOthersWithValue[] = {"DIR",    "LOG",  "D",
                                                          "REPORT", "WAIT", "RESTARTEXITCODE"};
  return AnySwitch(word, kSilentSwitches) || AnySwitch(word, kIgnoredSwitches) ||
         AnySwitch(word, kOthers) || AnySwitchWithValue(word, kIgnoredSwitchesWithValue) ||
         AnySwitchWithValue(word, kOthersWithValue);
}

// The words of a /D= folder after its first, where a switch given after /D= ends up.
std::vector<std::string> LaterWords(const std::string& value) {
  std::vector<std::string> words;
  for (std::size_t at = value.find_first_of(" \t"); at != std::string::npos;) {
    const std::size_t begin = value.find_first_not_of(" \t", at);
    if (begin == std::string::npos) break;
    at = value.find_first_of(" \t", begin);
    words.push_back(value.substr(begin, at == std::string::npos ? at : at - begin));
  }
  return words;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options options;
  bool modeGiven = false;
  const auto setMode = [&](Mode mode) {
    if (modeGiven && mode != options.mode) {
      error = "Give only one of --list, --verify and --summary.";
      return false;
    }
    options.mode = mode;
    modeGiven = true;
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    // Every argument that starts with "/" is a switch or refused below.
    if (arg.starts_with('/')) options.installerSwitches = true;
    if (arg == "--silent" || AnySwitch(arg, kSilentSwitches)) {
      options.silent = true;
    } else if (AnySwitch(arg, kIgnoredSwitches) ||
               AnySwitchWithValue(arg, kIgnoredSwitchesWithValue)) {
      options.ignored.push_back(arg);
    } else if (arg == "--repair" || Switch(arg, "REPAIR")) {
      options.repair = true;
    } else if (arg == "--keep-going" || Switch(arg, "KEEPGOING")) {
      options.keepGoing = true;
    } else if (SwitchWithValue(arg, "RESTARTEXITCODE", value)) {
      if (!ExitCodeNumber(value, options.restartExitCode)) {
        error = "/RESTARTEXITCODE= needs an exit code from 0 to 65535: /RESTARTEXITCODE=N.";
        return std::nullopt;
      }
    } else if (arg == "--list") {
      if (!setMode(Mode::kList)) return std::nullopt;
    } else if (arg == "--verify") {
      if (!setMode(Mode::kVerify)) return std::nullopt;
    } else if (const Valued summary = LongWithValue(args, i, "--summary", value);
               summary != Valued::kNo) {
      if (summary == Valued::kMissing || value.empty()) {
        error = "--summary needs a folder of reports: --summary FOLDER.";
        return std::nullopt;
      }
      if (!setMode(Mode::kSummary)) return std::nullopt;
      options.summary = value;
    } else if (const Valued csv = LongWithValue(args, i, "--csv", value); csv != Valued::kNo) {
      if (csv == Valued::kMissing || value.empty()) {
        error = "--csv needs a file: --summary FOLDER --csv FILE.";
        return std::nullopt;
      }
      options.csv = value;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--help" || arg == "-h" || Switch(arg, "?") || Switch(arg, "HELP")) {
      options.mode = Mode::kHelp;
      return options;  // what follows is not looked at
    } else if (arg == "--version") {
      options.mode = Mode::kVersion;
      return options;
    } else if (const Valued root = LongWithValue(args, i, "--root", value); root != Valued::kNo) {
      if (root == Valued::kMissing || value.empty()) {
        error = "--root needs a folder: --root PATH.";
        return std::nullopt;
      }
      options.root = value;
      options.createRoot = false;
    } else if (SwitchWithValue(arg, "DIR", value)) {
      if (value.empty()) {
        error = "/DIR= needs a folder: /DIR=PATH.";
        return std::nullopt;
      }
      options.root = value;
      options.createRoot = true;
    } else if (SwitchWithValue(arg, "D", value)) {
      // The folder is the rest of the command line, unquoted, spaces and all: the Windows
      // build keeps it as one argument; elsewhere the shell has split it, and its words are
      // joined again with single spaces.
      for (++i; i < args.size(); ++i) value += " " + args[i];
      if (value.empty()) {
        error = "/D= needs a folder: /D=PATH, as the last argument.";
        return std::nullopt;
      }
      for (const std::string& word : LaterWords(value)) {
        if (KnownOption(word)) {
          error = "/D= takes the rest of the command line as the folder, so it comes last; \"" +
                  word + "\" follows it. Put it before /D=, or give /DIR=\"PATH\" instead.";
          return std::nullopt;
        }
      }
      options.root = value;
      options.createRoot = true;
    } else if (const Valued log = LogArgument(args, i, value); log != Valued::kNo) {
      if (log == Valued::kMissing) {
        error = "--log needs a file: --log FILE.";
        return std::nullopt;
      }
      options.log = value;
    } else if (const Valued report = LongWithValue(args, i, "--report", value);
               report != Valued::kNo) {
      if (report == Valued::kMissing || value.empty()) {
        error = "--report needs a file: --report FILE.";
        return std::nullopt;
      }
      options.report = value;
    } else if (SwitchWithValue(arg, "REPORT", value)) {
      if (value.empty()) {
        error = "/REPORT= needs a file: /REPORT=FILE.";
        return std::nullopt;
      }
      options.report = value;
    } else if (const Valued wait = LongWithValue(args, i, "--wait", value); wait != Valued::kNo) {
      if (wait == Valued::kMissing || !Seconds(value, options.waitSeconds)) {
        error = "--wait needs a number of seconds: --wait SECONDS.";
        return std::nullopt;
      }
    } else if (SwitchWithValue(arg, "WAIT", value)) {
      if (!Seconds(value, options.waitSeconds)) {
        error = "/WAIT= needs a number of seconds: /WAIT=SECONDS.";
        return std::nullopt;
      }
    } else {
      error = "Unknown argument \"" + arg + "\". Run instalador --help to see the options.";
      return std::nullopt;
    }
  }
  if (options.csv && options.mode != Mode::kSummary) {
    error = "--csv goes with --summary: instalador --summary FOLDER --csv FILE.";
    return std::nullopt;
  }
  if (options.mode == Mode::kSummary && (options.root || options.log || options.waitSeconds > 0)) {
    error = "--summary only reads reports: it takes no install root, log or --wait.";
    return std::nullopt;
  }
  if (options.strict && options.mode != Mode::kVerify) {
    error = "--strict goes with --verify: instalador --verify --strict.";
    return std::nullopt;
  }
  if (options.repair && options.mode != Mode::kInstall) {
    error = "--repair goes with an installation, not with --list or --verify.";
    return std::nullopt;
  }
  if (options.keepGoing && options.mode != Mode::kInstall) {
    error = "--keep-going goes with an installation, not with --list or --verify.";
    return std::nullopt;
  }
  if (options.report && options.mode != Mode::kInstall && options.mode != Mode::kVerify) {
    error = "--report goes with an installation or --verify, not with --list or --summary.";
    return std::nullopt;
  }
  return options;
}

std::string RunModeName(const Options& options) {
  std::string mode = options.mode == Mode::kVerify ? "verify"
                     : options.repair              ? "repair"
                                                   : "install";
  if (options.keepGoing) mode += " keep-going";
  return mode;
}

std::string RootOptionName(const Options& options) {
  return options.installerSwitches ? "/DIR= or --root" : "--root";
}

std::optional<std::string> NamedLog(const std::vector<std::string>& args) {
  // A /D= that the Windows build kept as one argument may hold the log's switch among its words.
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    words.push_back(arg);
    if (std::string value; SwitchWithValue(arg, "D", value))
      for (std::string& word : LaterWords(value)) words.push_back(std::move(word));
  }
  std::optional<std::string> log;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string value;
    if (LogArgument(words, i, value) == Valued::kYes) log = value;
  }
  return log;
}

std::optional<std::string> NamedReport(const std::vector<std::string>& args) {
  std::optional<std::string> report;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if ((LongWithValue(args, i, "--report", value) == Valued::kYes ||
         SwitchWithValue(args[i], "REPORT", value)) &&
        !value.empty())
      report = value;
  }
  return report;
}

std::optional<std::string> NamedRoot(const std::vector<std::string>& args) {
  std::optional<std::string> root;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (SwitchWithValue(args[i], "D", value)) {
      for (++i; i < args.size(); ++i) value += " " + args[i];
    } else if (LongWithValue(args, i, "--root", value) != Valued::kYes &&
               !SwitchWithValue(args[i], "DIR", value)) {
      continue;
    }
    if (!value.empty()) root = value;
  }
  return root;
}

std::string HelpText() {
  return std::string(
             "Usage: instalador [--silent] [--repair] [--keep-going] [--root FOLDER]\n"
             "                  [--log FILE] [--report FILE] [--wait SECONDS]\n"
             "                  [--list | --verify [--strict]]\n"
             "       instalador --summary FOLDER [--csv FILE]\n"
             "       instalador --help | --version\n"
             "\n"
             "Installs the Varnel system's button images under the install root: the current\n"
             "folder, or its parent when started from the dedudodevorud subfolder.\n"
             "\n"
             "  (no option)    install, showing the progress window; errors in an error box\n"
             "  --silent       install without window or error box; progress and errors on\n"
             "                 stderr\n"
             "  --repair       leave alone every file that already holds exactly its bytes;\n"
             "                 write only the missing, different or damaged ones\n"
             "  --keep-going   a file that cannot be written is counted failed and the run\n"
             "                 goes on with the next one; every sheet runs; one error box per\n"
             "                 sheet, at its end. On Windows a file another program holds open\n"
             "                 is tried again for a moment, then (as an administrator) replaced\n"
             "                 at the next restart\n"
             "  --root FOLDER  install into FOLDER (or the product folder above its\n"
             "                 dedudodevorud subfolder) instead of the current folder\n"
             "  --log FILE     append a record of the run to FILE (UTF-8, one line per event)\n"
             "  --report FILE  write a summary of the installation, or of --verify's check, to\n"
             "                 FILE (one JSON object)\n"
             "  --wait SECONDS when another installation holds the install root, wait for it\n"
             "                 to end, up to SECONDS, before giving up\n"
             "  --verify       compare the installed tree with what an installation writes; list\n"
             "                 each file missing, different, not a regular file or unreadable\n"
             "                 (these fail the check) and each extra file (listed only);\n"
             "                 writes nothing\n"
             "  --strict       with --verify: extra files fail the check too\n"
             "  --list         print the write plan: path, sheet, routine, component, slot and\n"
             "                 size of every write, tab-separated, in order; writes nothing\n"
             "  --summary FOLDER\n"
             "                 read every run report (*.json) in FOLDER, as a fleet's machines\n"
             "                 wrote them with --report, and print one table (a row a report),\n"
             "                 the totals by result and the machines to look at first;\n"
             "                 installs nothing. Exit code 0 when every report says succeeded\n"
             "  --csv FILE     with --summary: write the same rows to FILE for a spreadsheet\n"
             "  --help         this text\n"
             "  --version      the program's version and copyright\n"
             "\n"
             "Switches of installer templates, in any letter case: /SILENT, /VERYSILENT,\n"
             "/SUPPRESSMSGBOXES, /S and /QN are --silent; /DIR=FOLDER is --root, but a missing\n"
             "FOLDER is created when its parent exists; /D=FOLDER is /DIR=FOLDER as the last\n"
             "argument (the rest of the line, spaces and all); /LOG=FILE is --log, and /LOG\n"
             "alone writes instalador.log in the temporary folder; /REPORT=FILE is --report,\n"
             "/REPAIR is --repair, /WAIT=SECONDS is --wait, /KEEPGOING is --keep-going;\n"
             "/RESTARTEXITCODE=N is the exit code of a run that needs a restart (3010 without\n"
             "it); /? and /HELP are --help. /SP-, /NOCANCEL, /NORESTART, /NOICONS, /ALLUSERS,\n"
             "/CURRENTUSER, /NCRC, /CLOSEAPPLICATIONS and the other ...APPLICATIONS switches,\n"
             "/LANG=, /TASKS=, /MERGETASKS=, /COMPONENTS=, /TYPE= and /GROUP= are accepted and\n"
             "ignored (the log names them). An installation with any /... switch and no /DIR=,\n"
             "/D= or --root takes the install root worked out from the current folder only when\n"
             "it shows the product: a btn or dedudodevorud folder, or the file txt\\pict.txt, in\n"
             "it.\n"
             "\n"
             "Exit codes: 0 done (or, for --verify, every file as installed); 1 an error was\n"
             "reported (what could be installed was installed), a file differs, is missing or\n"
             "is not a regular file (with --strict, or is extra), or the install root cannot be\n"
             "used; 2 unknown argument; ") +
         std::to_string(kExitAnotherInstallation) +
         " another installation is running on the same install root\n"
         "(try again later); 3010 (or /RESTARTEXITCODE=) every file written, some of them\n"
         "to take their place at the next restart (--keep-going on Windows).\n";
}

std::string DescribeArguments(const std::vector<std::string>& args) {
  if (args.empty()) return "(none)";
  std::string out;
  for (const std::string& arg : args) {
    if (!out.empty()) out += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
      out += arg;
      continue;
    }
    out += '"';
    for (char c : arg) {
      if (c == '"') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace varnel
