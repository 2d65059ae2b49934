#include "app/Options.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/Text.h"

namespace varnel {

namespace {

using Sets = OptionSpec::Sets;
using Value = OptionSpec::Value;

// Every option, once. Parsing, --help, the log and the test of the administrator's table of options
// all read it.
constexpr OptionSpec kOptions[] = {
    // This program's own options, as --help lists them.
    {.name = "--silent",
     .spellings = {"--silent"},
     .sets = Sets::kSilent,
     .help = "install without window or error box; progress and errors on\n"
             "stderr"},
    {.name = "--repair",
     .spellings = {"--repair"},
     .sets = Sets::kRepair,
     .help = "leave alone every file that already holds exactly its bytes;\n"
             "write only the missing, different or damaged ones"},
    {.name = "--keep-going",
     .spellings = {"--keep-going"},
     .sets = Sets::kKeepGoing,
     .help = "a file that cannot be written is counted failed and the run\n"
             "goes on with the next one; every sheet runs; at most one error\n"
             "box per sheet, once its files are written. On Windows a file\n"
             "another program holds open is tried again for a moment, then\n"
             "(as an administrator) replaced at the next restart"},
    {.name = "--root",
     .placeholder = "FOLDER",
     .spellings = {"--root"},
     .value = Value::kGiven,
     .sets = Sets::kRoot,
     .refusal = "--root needs a folder: --root PATH.",
     .help = "install into FOLDER (or the product folder above its\n"
             "dedudodevorud subfolder) instead of the current folder"},
    {.name = "--log",
     .placeholder = "FILE",
     .spellings = {"--log"},
     .value = Value::kGiven,
     .sets = Sets::kLog,
     .refusal = "--log needs a file: --log FILE.",
     .help = "append a record of the run to FILE (UTF-8, one line per event)"},
    {.name = "--report",
     .placeholder = "FILE",
     .spellings = {"--report"},
     .value = Value::kGiven,
     .sets = Sets::kReport,
     .refusal = "--report needs a file: --report FILE.",
     .help = "write a summary of the installation, or of --verify's check, to\n"
             "FILE (one JSON object)"},
    {.name = "--wait",
     .placeholder = "SECONDS",
     .spellings = {"--wait"},
     .value = Value::kSeconds,
     .sets = Sets::kWait,
     .refusal = "--wait needs a number of seconds: --wait SECONDS.",
     .help = "when another installation holds the install root, wait for it\n"
             "to end, up to SECONDS, before giving up"},
    {.name = "--verify",
     .spellings = {"--verify"},
     .sets = Sets::kVerify,
     .help = "compare the installed tree with what an installation writes; list\n"
             "each file missing, different, not a regular file or unreadable\n"
             "(these fail the check) and each extra file (listed only);\n"
             "writes nothing"},
    {.name = "--strict",
     .spellings = {"--strict"},
     .sets = Sets::kStrict,
     .help = "with --verify: extra files fail the check too"},
    {.name = "--list",
     .spellings = {"--list"},
     .sets = Sets::kList,
     .help = "print the write plan: path, sheet, routine, component, slot and\n"
             "size of every write, tab-separated, in order; writes nothing"},
    {.name = "--summary",
     .placeholder = "FOLDER",
     .spellings = {"--summary"},
     .value = Value::kGiven,
     .sets = Sets::kSummary,
     .refusal = "--summary needs a folder of reports: --summary FOLDER.",
     .help = "read every run report (*.json) in FOLDER, as a fleet's machines\n"
             "wrote them with --report, and print one table (a row a report),\n"
             "the totals by result and the machines to look at first;\n"
             "installs nothing. Exit code 0 when every report says succeeded"},
    {.name = "--csv",
     .placeholder = "FILE",
     .spellings = {"--csv"},
     .value = Value::kGiven,
     .sets = Sets::kCsv,
     .refusal = "--csv needs a file: --summary FOLDER --csv FILE.",
     .help = "with --summary: write the same rows to FILE for a spreadsheet"},
    {.name = "--help", .spellings = {"--help", "-h"}, .sets = Sets::kHelp, .help = "this text"},
    {.name = "--version",
     .spellings = {"--version"},
     .sets = Sets::kVersion,
     .help = "the program's version and copyright"},

    // The switches of installer templates, as --help's paragraph on them tells them.
    {.name = "/SILENT",
     .spellings = {"/SILENT", "/VERYSILENT", "/SUPPRESSMSGBOXES", "/S", "/QN"},
     .sets = Sets::kSilent,
     .help = "/SILENT, /VERYSILENT, /SUPPRESSMSGBOXES, /S and /QN are --silent;"},
    {.name = "/DIR=",
     .spellings = {"/DIR="},
     .value = Value::kGiven,
     .sets = Sets::kRootCreated,
     .refusal = "/DIR= needs a folder: /DIR=PATH.",
     .help = "/DIR=FOLDER is --root, but a missing FOLDER is created when its parent exists;"},
    {.name = "/D=",
     .spellings = {"/D="},
     .value = Value::kRestOfLine,
     .sets = Sets::kRootCreated,
     .refusal = "/D= needs a folder: /D=PATH, as the last argument.",
     .help = "/D=FOLDER is /DIR=FOLDER as the last argument (the rest of the line, spaces and "
             "all);"},
    {.name = "/LOG=",
     .spellings = {"/LOG=", "/LOG"},
     .value = Value::kMayBeEmpty,
     .sets = Sets::kLog,
     .help = "/LOG=FILE is --log, and /LOG alone writes instalador.log in the temporary "
             "folder;"},
    {.name = "/REPORT=",
     .spellings = {"/REPORT="},
     .value = Value::kGiven,
     .sets = Sets::kReport,
     .refusal = "/REPORT= needs a file: /REPORT=FILE.",
     .help = "/REPORT=FILE is --report,"},
    {.name = "/REPAIR",
     .spellings = {"/REPAIR"},
     .sets = Sets::kRepair,
     .help = "/REPAIR is --repair,"},
    {.name = "/WAIT=",
     .spellings = {"/WAIT="},
     .value = Value::kSeconds,
     .sets = Sets::kWait,
     .refusal = "/WAIT= needs a number of seconds: /WAIT=SECONDS.",
     .help = "/WAIT=SECONDS is --wait,"},
    {.name = "/KEEPGOING",
     .spellings = {"/KEEPGOING"},
     .sets = Sets::kKeepGoing,
     .help = "/KEEPGOING is --keep-going;"},
    {.name = "/RESTARTEXITCODE=",
     .spellings = {"/RESTARTEXITCODE="},
     .value = Value::kExitCode,
     .sets = Sets::kRestartExitCode,
     .refusal = "/RESTARTEXITCODE= needs an exit code from 0 to 65535: /RESTARTEXITCODE=N.",
     .help = "/RESTARTEXITCODE=N is the exit code of a run that needs a restart (3010 without "
             "it);"},
    {.name = "/?",
     .spellings = {"/?", "/HELP"},
     .sets = Sets::kHelp,
     .help = "/? and /HELP are --help."},
    // Switches of Inno Setup and NSIS command lines that have no meaning here: no start-up
    // prompt to skip, no cancel button, no restart made by the program itself (a file held open
    // waits for the next one, with --keep-going), no application closed or started again, no
    // program group, icons, languages, tasks, components or set-up types; an installation per
    // machine (/ALLUSERS) or per user (/CURRENTUSER) writes the same files into the product's
    // folder; and NSIS's /NCRC skips a check of its own data, while this program always checks
    // its stores. Accepted, ignored, named in the log.
    {.name = "/SP-",
     .spellings = {"/SP-", "/NOCANCEL", "/NORESTART", "/NOICONS", "/ALLUSERS", "/CURRENTUSER",
                   "/NCRC"},
     .help = "/SP-, /NOCANCEL, /NORESTART, /NOICONS, /ALLUSERS, /CURRENTUSER, /NCRC,"},
    {.name = "/CLOSEAPPLICATIONS",
     .spellings = {"/CLOSEAPPLICATIONS", "/NOCLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS",
                   "/NOFORCECLOSEAPPLICATIONS", "/LOGCLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS",
                   "/NORESTARTAPPLICATIONS"},
     .help = "/CLOSEAPPLICATIONS and the other ...APPLICATIONS switches,"},
    {.name = "/LANG=",
     .spellings = {"/LANG=", "/TASKS=", "/MERGETASKS=", "/COMPONENTS=", "/TYPE=", "/GROUP="},
     .value = Value::kMayBeEmpty,
     .help = "/LANG=, /TASKS=, /MERGETASKS=, /COMPONENTS=, /TYPE= and /GROUP= are accepted and "
             "ignored (the log names them)."},
};

// How `word` is spelled by `spelling`: not at all, exactly, or with a value after "=" (the
// text after it in `value`).
enum class Spelled { kNo, kExactly, kWithValue };
Spelled SpelledAs(std::string_view word, std::string_view spelling, std::string& value) {
  if (spelling.starts_with('/')) {
    // An installer's switch: its name in any letter case, "=value" when it ends in "=".
    if (word.size() < spelling.size() ||
        !platform::EqualsIgnoreAsciiCase(word.substr(0, spelling.size()), spelling))
      return Spelled::kNo;
    if (spelling.ends_with('=')) {
      value = std::string(word.substr(spelling.size()));
      return Spelled::kWithValue;
    }
    return word.size() == spelling.size() ? Spelled::kExactly : Spelled::kNo;
  }
  if (word == spelling) return Spelled::kExactly;
  // "--name=value".
  if (spelling.starts_with("--") && word.size() > spelling.size() && word.starts_with(spelling) &&
      word[spelling.size()] == '=') {
    value = std::string(word.substr(spelling.size() + 1));
    return Spelled::kWithValue;
  }
  return Spelled::kNo;
}

// What an argument was taken for: an option and its value, an option whose value is missing,
// or nothing.
struct Taken {
  const OptionSpec* option = nullptr;
  bool valueMissing = false;
  std::string value = {};
};

// Whether `args[i]` is `option`; its value taken as the option takes it, `i` moved past what
// the value used.
Taken TakeAs(const OptionSpec& option, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& arg = args[i];
  for (std::string_view spelling : option.spellings) {
    if (spelling.empty()) break;
    std::string value;
    const Spelled spelled = SpelledAs(arg, spelling, value);
    if (spelled == Spelled::kNo) continue;
    // A switch of no value does not take "=..." after its name, nor a long option "--x=...".
    if (option.value == Value::kNone) {
      if (spelled != Spelled::kExactly) continue;
      return {&option};
    }
    if (option.value == Value::kRestOfLine) {
      // The folder is the rest of the command line, unquoted, spaces and all: the Windows
      // build keeps it as one argument; elsewhere the shell has split it, and its words are
      // joined again with single spaces.
      for (++i; i < args.size(); ++i) value += " " + args[i];
      return {&option, false, std::move(value)};
    }
    if (spelled == Spelled::kExactly) {
      // "--name VALUE"; an installer's switch of a value given without one ("/LOG").
      if (spelling.starts_with('/')) return {&option, false, std::string()};
      if (i + 1 >= args.size()) return {&option, true};
      return {&option, false, args[++i]};
    }
    return {&option, false, std::move(value)};
  }
  return {};
}

// The option `args[i]` spells, with its value (see TakeAs); none when it spells none.
Taken TakeOption(const std::vector<std::string>& args, std::size_t& i) {
  for (const OptionSpec& option : kOptions)
    if (Taken taken = TakeAs(option, args, i); taken.option != nullptr) return taken;
  return {};
}

// A whole number from 0 to `most`, in at most five digits.
bool WholeNumber(const std::string& text, int most, int& number) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > most) return false;
  number = value;
  return true;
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

// What the options given so far have set, while the command line is read.
struct Parsing {
  Options options;
  bool modeGiven = false;
};

// What taking an option's value came to.
enum class Verdict { kTaken, kWrongValue, kSecondMode, kStop };

// Takes a mode; a second, other one is refused.
Verdict TakeMode(Parsing& parsing, Mode mode) {
  if (parsing.modeGiven && mode != parsing.options.mode) return Verdict::kSecondMode;
  parsing.options.mode = mode;
  parsing.modeGiven = true;
  return Verdict::kTaken;
}

// What giving `option` with `value` (or `arg` itself, for an ignored switch) does.
Verdict Apply(const OptionSpec& option, const std::string& arg, const std::string& value,
              Parsing& parsing) {
  Options& options = parsing.options;
  const bool needsText = option.value == Value::kGiven || option.value == Value::kRestOfLine;
  if (needsText && value.empty()) return Verdict::kWrongValue;
  switch (option.sets) {
    case Sets::kSilent:
      options.silent = true;
      break;
    case Sets::kRepair:
      options.repair = true;
      break;
    case Sets::kKeepGoing:
      options.keepGoing = true;
      break;
    case Sets::kRoot:
    case Sets::kRootCreated:
      options.root = value;
      options.createRoot = option.sets == Sets::kRootCreated;
      break;
    case Sets::kLog:
      options.log = value;
      break;
    case Sets::kReport:
      options.report = value;
      break;
    case Sets::kWait:
      if (!WholeNumber(value, 86400, options.waitSeconds)) return Verdict::kWrongValue;
      break;
    case Sets::kRestartExitCode:
      if (!WholeNumber(value, 65535, options.restartExitCode)) return Verdict::kWrongValue;
      break;
    case Sets::kList:
      return TakeMode(parsing, Mode::kList);
    case Sets::kVerify:
      return TakeMode(parsing, Mode::kVerify);
    case Sets::kSummary:
      if (const Verdict mode = TakeMode(parsing, Mode::kSummary); mode != Verdict::kTaken)
        return mode;
      options.summary = value;
      break;
    case Sets::kCsv:
      options.csv = value;
      break;
    case Sets::kStrict:
      options.strict = true;
      break;
    case Sets::kHelp:
      options.mode = Mode::kHelp;
      return Verdict::kStop;  // what follows is not looked at
    case Sets::kVersion:
      options.mode = Mode::kVersion;
      return Verdict::kStop;
    case Sets::kIgnored:
      options.ignored.push_back(arg);
      break;
  }
  return Verdict::kTaken;
}

// Options that go only with others: the first rule a command line breaks refuses it.
struct GoesWith {
  bool (*broken)(const Options&);
  std::string_view refusal;
};
constexpr GoesWith kGoesWith[] = {
    {[](const Options& o) { return o.csv && o.mode != Mode::kSummary; },
     "--csv goes with --summary: instalador --summary FOLDER --csv FILE."},
    {[](const Options& o) {
       return o.mode == Mode::kSummary && (o.root || o.log || o.waitSeconds > 0);
     },
     "--summary only reads reports: it takes no install root, log or --wait."},
    {[](const Options& o) { return o.strict && o.mode != Mode::kVerify; },
     "--strict goes with --verify: instalador --verify --strict."},
    {[](const Options& o) { return o.repair && o.mode != Mode::kInstall; },
     "--repair goes with an installation, not with --list or --verify."},
    {[](const Options& o) { return o.keepGoing && o.mode != Mode::kInstall; },
     "--keep-going goes with an installation, not with --list or --verify."},
    {[](const Options& o) {
       return o.report && o.mode != Mode::kInstall && o.mode != Mode::kVerify;
     },
     "--report goes with an installation or --verify, not with --list or --summary."},
};

// The last value a command line gives to an option that sets one of `sets`, looked for in
// `words` by those options' spellings alone (a word of another option is not skipped as its
// value). A missing value is passed over, and so is an empty one unless the option takes an
// empty value.
std::optional<std::string> LastValue(const std::vector<std::string>& words,
                                     std::initializer_list<Sets> sets) {
  std::optional<std::string> last;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (const OptionSpec& option : kOptions) {
      if (std::find(sets.begin(), sets.end(), option.sets) == sets.end()) continue;
      std::size_t at = i;
      const Taken taken = TakeAs(option, words, at);
      if (taken.option == nullptr) continue;
      i = at;
      if (!taken.valueMissing && (!taken.value.empty() || option.value == Value::kMayBeEmpty))
        last = taken.value;
      break;
    }
  }
  return last;
}

}  // namespace

std::span<const OptionSpec> OptionTable() {
  return kOptions;
}

const OptionSpec* FindOption(std::string_view word) {
  const std::vector<std::string> args{std::string(word)};
  std::size_t i = 0;
  return TakeOption(args, i).option;
}

Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Parsing parsing;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Every argument that starts with "/" is a switch or refused below.
    if (arg.starts_with('/')) parsing.options.installerSwitches = true;
    const Taken taken = TakeOption(args, i);
    if (taken.option == nullptr) {
      return Result<Options>::Failed("Unknown argument \"" + arg +
                                     "\". Run instalador --help to see the options.");
    }
    const OptionSpec& option = *taken.option;
    const Verdict verdict =
        taken.valueMissing ? Verdict::kWrongValue : Apply(option, arg, taken.value, parsing);
    if (verdict == Verdict::kStop) return parsing.options;
    if (verdict == Verdict::kSecondMode) {
      return Result<Options>::Failed("Give only one of --list, --verify and --summary.");
    }
    if (verdict == Verdict::kWrongValue) {
      return Result<Options>::Failed(std::string(option.refusal));
    }
    if (option.value == Value::kRestOfLine) {
      for (const std::string& word : LaterWords(taken.value)) {
        if (FindOption(word) != nullptr) {
          return Result<Options>::Failed(
              std::string(option.name) +
              " takes the rest of the command line as the folder, so it comes last; \"" + word +
              "\" follows it. Put it before " + std::string(option.name) +
              ", or give /DIR=\"PATH\" instead.");
        }
      }
    }
  }
  for (const GoesWith& rule : kGoesWith) {
    if (rule.broken(parsing.options)) {
      return Result<Options>::Failed(std::string(rule.refusal));
    }
  }
  return parsing.options;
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
    std::vector<std::string> one{arg};
    std::size_t i = 0;
    if (const Taken taken = TakeOption(one, i);
        taken.option != nullptr && taken.option->value == Value::kRestOfLine)
      for (std::string& word : LaterWords(taken.value)) words.push_back(std::move(word));
  }
  return LastValue(words, {Sets::kLog});
}

std::optional<std::string> NamedReport(const std::vector<std::string>& args) {
  return LastValue(args, {Sets::kReport});
}

std::optional<std::string> NamedRoot(const std::vector<std::string>& args) {
  return LastValue(args, {Sets::kRoot, Sets::kRootCreated});
}

std::string RefusedModeName(const std::vector<std::string>& args) {
  Options asked;
  for (const std::string& arg : args) {
    const OptionSpec* option = FindOption(arg);
    if (option == nullptr) continue;
    if (option->sets == Sets::kVerify) asked.mode = Mode::kVerify;
    if (option->sets == Sets::kRepair) asked.repair = true;
  }
  return RunModeName(asked);
}

std::string HelpText() {
  std::string text =
      "Usage: instalador [--silent] [--repair] [--keep-going] [--root FOLDER]\n"
      "                  [--log FILE] [--report FILE] [--wait SECONDS]\n"
      "                  [--list | --verify [--strict]]\n"
      "       instalador --summary FOLDER [--csv FILE]\n"
      "       instalador --help | --version\n"
      "\n"
      "Installs the Varnel system's button images under the install root: the current\n"
      "folder, or its parent when started from the dedudodevorud subfolder.\n"
      "\n"
      "  (no option)    install, showing the progress window; errors in an error box\n";
  // This program's options: the name and its value in a column of 15, or on a line of its own
  // when longer; the lines of help after it.
  constexpr std::size_t kColumn = 15;
  const std::string indent(2 + kColumn, ' ');
  for (const OptionSpec& option : kOptions) {
    if (!option.Own()) continue;
    std::string label(option.name);
    if (!option.placeholder.empty()) label.append(" ").append(option.placeholder);
    text.append("  ").append(label);
    if (label.size() < kColumn)
      text += std::string(kColumn - label.size(), ' ');
    else
      text.append("\n").append(indent);
    for (const char c : option.help) {
      text += c;
      if (c == '\n') text += indent;
    }
    text += '\n';
  }
  // The installer switches: one paragraph, filled to 81 columns.
  std::string paragraph = "Switches of installer templates, in any letter case:";
  for (const OptionSpec& option : kOptions)
    if (!option.Own() && !option.help.empty()) paragraph.append(" ").append(option.help);
  paragraph +=
      " An installation with any /... switch and no /DIR=, /D= or --root takes the install "
      "root worked out from the current folder only when it shows the product: a btn or "
      "dedudodevorud folder, or the file txt\\pict.txt, in it.";
  text += "\n";
  std::string line;
  for (std::size_t at = 0; at < paragraph.size();) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > 81) {
      text.append(line).append("\n");
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  text.append(line).append("\n");
  return text +
         "\nExit codes: 0 done (or, for --verify, every file as installed); 1 an error was\n"
         "reported (what could be installed was installed), a file differs, is missing or\n"
         "is not a regular file (with --strict, or is extra), or the install root cannot be\n"
         "used; 2 unknown argument; " +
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
