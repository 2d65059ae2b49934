// The command line. Without arguments the installer does its one job; the options are for
// technicians and deployment tools: an unattended run, an install root and a log chosen on
// purpose, a check of an installed tree, and the write plan. The switches that installer
// templates of deployment tools pass (/VERYSILENT, /DIR=, /LOG=, ...) are understood too.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The options, or nothing with `error` set to a message for the user. Arguments after --help
// or --version are not looked at.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The log a command line names (--log FILE, --log=FILE, /LOG=FILE, or /LOG: an empty text), the
// last one as for ParseOptions, looked for in a line ParseOptions refuses too, so that the
// refusal reaches the log the deployment tool reads.
std::optional<std::string> NamedLog(const std::vector<std::string>& args);

// The report and the install root a command line names, looked for the same way in a line
// ParseOptions refuses: the refusal replaces an earlier report there, kept out of the tree of
// that root.
std::optional<std::string> NamedReport(const std::vector<std::string>& args);
std::optional<std::string> NamedRoot(const std::vector<std::string>& args);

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
