// The command line. Without arguments the installer does its one job; the options are for
// technicians and deployment tools: an unattended run, an install root and a log chosen on
// purpose, a check of an installed tree, and the write plan. The switches that installer
// templates of deployment tools pass (/VERYSILENT, /DIR=, /LOG=, ...) are understood too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace varnel {

enum class Mode { kInstall, kList, kVerify, kSummary, kHelp, kVersion };

struct Options {
  Mode mode = Mode::kInstall;
  bool silent = false;  // no window and no error box; progress and errors on stderr
  // Leave alone every file that already holds exactly the bytes the run would write.
  bool repair = false;
  // The folder to install into, taken as the current folder would be; none: the current folder.
  std::optional<std::string> root;
  // The root came from /DIR= or /D= (the last one given): an installation creates that folder
  // when it is missing and its parent exists, as Inno Setup does. A missing --root is refused.
  bool createRoot = false;
  // The log file; an empty text asks for instalador.log in the temporary folder.
  std::optional<std::string> log;
  // --verify --strict: a file in an edition folder that an installation does not write fails
  // the check too.
  bool strict = false;
  // Switches of other installers' command lines that mean nothing here (/SP-, /NOCANCEL,
  // /TASKS=...), as given: accepted, and named in the log.
  std::vector<std::string> ignored;
  // Where an installation, or --verify, writes its report (one JSON object) when it ends.
  std::optional<std::string> report;
  // How long to wait, in seconds, for another installation holding the install root to end.
  int waitSeconds = 0;
  // Go on past a file that cannot be written: it is counted failed and the run writes the
  // next one, every sheet to its end; on Windows a file another program holds is waited for,
  // then replaced at the next restart.
  bool keepGoing = false;
  // The exit code of a run that succeeded but needs a restart (/RESTARTEXITCODE=).
  int restartExitCode = 3010;  // kExitRestartNeeded
  // The command line used installer-style switches (/SILENT, /DIR=, /LOG=, ...): whoever wrote
  // it knows the switches, so messages name /DIR= beside --root; and, as deployment tools start
  // such lines wherever they unpacked the program, an installation without a root given takes
  // the current folder only when it is the product's folder.
  bool installerSwitches = false;
  // --summary FOLDER: the folder of run reports to roll up; --csv FILE: the same rows for a
  // spreadsheet.
  std::string summary;
  std::optional<std::string> csv;
};

// Exit codes: what deployment tools read.
inline constexpr int kExitDone = 0;
inline constexpr int kExitError = 1;  // an error was reported; what could be installed was
inline constexpr int kUsageExitCode = 2;
// Everything was written, but some files wait for the next restart to take their place (the
// code Windows Installer and deployment tools read as "done, restart needed").
inline constexpr int kExitRestartNeeded = 3010;
// Another installation is running on the same install root: "try again later", in the code
// each system's tools read that way: 1618 as Windows Installer and deployment tools know it;
// on Linux, where exit codes have 8 bits, 75 (EX_TEMPFAIL of sysexits.h).
#if defined(_WIN32)
inline constexpr int kExitAnotherInstallation = 1618;
#else
inline constexpr int kExitAnotherInstallation = 75;
#endif

// One option of the command line as the table below holds it: how it is spelled, whether it
// takes a value, what it sets, how --help tells it, and how the log shows it.
//
// Spellings are written as the user types them: "--name" (its value, when it takes one, is the
// next argument or follows "="), "-h" (that word exactly), "/NAME" and "/NAME=" (an installer
// switch, its name in any letter case; with "=", its value follows it).
struct OptionSpec {
  // What giving the option does to the Options.
  enum class Sets {
    kSilent,
    kRepair,
    kKeepGoing,
    kRoot,         // the install root, taken as it is
    kRootCreated,  // the install root, made when missing (/DIR=, /D=)
    kLog,
    kReport,
    kWait,
    kList,
    kVerify,
    kStrict,
    kSummary,
    kCsv,
    kHelp,
    kVersion,
    kRestartExitCode,
    // Nothing: accepted, and named on the log's "ignored:" line besides its "start:" line
    // (every option is on that one, as given).
    kIgnored,
  };
  // How it takes its value.
  enum class Value {
    kNone,
    kGiven,       // the next argument, or the text after "="; must not be empty
    kMayBeEmpty,  // the text after "=", or none at all (an empty text)
    kSeconds,     // a whole number of seconds, 0 to a day
    kExitCode,    // a whole number from 0 to 65535
    kRestOfLine,  // the rest of the command line, spaces and all; nothing of ours may follow
  };
  // How --help and the administrator's guide name it: "--root", "/DIR=".
  std::string_view name = {};
  // What --help shows after the name ("FOLDER"), for an option with a value.
  std::string_view placeholder = {};
  // Its spellings (at most eight; the rest are empty).
  std::string_view spellings[8] = {};
  Value value = Value::kNone;
  Sets sets = Sets::kIgnored;
  // Why a missing or wrong value is refused.
  std::string_view refusal = {};
  // For an option of this program's own ("--..."): its lines in --help, broken where --help
  // breaks them. For an installer's switch: what the paragraph on those switches says of it.
  std::string_view help = {};
  // Spelled "--...": one of the options listed in --help and in the administrator's table of
  // options; else an installer's switch, told in --help's paragraph on them.
  bool Own() const { return name.starts_with("--"); }
};

// The command line's options, in the order --help tells them.
std::span<const OptionSpec> OptionTable();

// The option `word` alone spells, or null.
const OptionSpec* FindOption(std::string_view word);

// The options, or a message for the user. Arguments after --help or --version are not looked
// at.
Result<Options> ParseOptions(const std::vector<std::string>& args);

// The log a command line names (--log FILE, --log=FILE, /LOG=FILE, or /LOG: an empty text), the
// last one as for ParseOptions, looked for in a line ParseOptions refuses too, so that the
// refusal reaches the log the deployment tool reads.
std::optional<std::string> NamedLog(const std::vector<std::string>& args);

// The report and the install root a command line names, looked for the same way in a line
// ParseOptions refuses: the refusal replaces an earlier report there, kept out of the tree of
// that root.
std::optional<std::string> NamedReport(const std::vector<std::string>& args);
std::optional<std::string> NamedRoot(const std::vector<std::string>& args);

// The mode a refused command line asked for, as far as its words tell (--verify, a repair), as
// RunModeName names it.
std::string RefusedModeName(const std::vector<std::string>& args);

// What the report names the run: "install", "repair" or "verify", with " keep-going" after it
// when --keep-going is on.
std::string RunModeName(const Options& options);

// How a message names the option that gives the install root: "--root", or "/DIR= or --root"
// for a command line of installer-style switches.
std::string RootOptionName(const Options& options);

// The text of --help.
std::string HelpText();

// The options as the log records them (the words of the command line, quoted where needed).
std::string DescribeArguments(const std::vector<std::string>& args);

}  // namespace varnel
