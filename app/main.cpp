// instalador: lays down the Varnel product's button images under the install root.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramInfo.h"
#include "app/Options.h"
#include "app/Plan.h"
#include "app/Program.h"
#include "app/Root.h"
#include "app/RunFileSystem.h"
#include "app/RunRecord.h"
#include "app/StopGate.h"
#include "app/Summary.h"
#include "forms/Forms.h"
#include "platform/InstanceLock.h"
#include "platform/Native.h"
#include "platform/NativeScreen.h"
#include "platform/Process.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace {

// The log file's path: the one given, or instalador.log in the temporary folder.
std::string LogPath(const std::string& given) {
  if (!given.empty()) return given;
  std::string folder = platform::TemporaryFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
  return folder + "instalador.log";
}

// The log's first line: the version, the arguments, who runs it where.
std::string StartLine(const std::vector<std::string>& args) {
  return "start: instalador " + std::string(VARNEL_VERSION) + ", arguments " +
         varnel::DescribeArguments(args) + ", user " + platform::UserName() + ", machine " +
         platform::MachineName();
}

// What the report says of the run besides its counts: `mode`, the arguments as given, the
// program, the machine and the account.
varnel::RunFacts Facts(const std::vector<std::string>& args, std::string mode) {
  return {std::move(mode), args, platform::ProgramPath(), platform::MachineName(),
          platform::UserName()};
}

// The mode a refused command line asked for, as far as its words tell.
std::string RefusedMode(const std::vector<std::string>& args) {
  varnel::Options asked;
  for (const std::string& arg : args) {
    if (arg == "--verify") asked.mode = varnel::Mode::kVerify;
    if (arg == "--repair" || platform::EqualsIgnoreAsciiCase(arg, "/REPAIR")) asked.repair = true;
  }
  return varnel::RunModeName(asked);
}

// Why a record of the run may not be kept at `path` when the run names `report` and `log`:
// the report and the log are one file, or it lies in the tree of `root`. Empty when it may.
std::string RecordRefused(platform::FileSystem& files,
                          const std::optional<varnel::InstallRoot>& root, const std::string& path,
                          const char* what, const std::optional<std::string>& report,
                          const std::optional<std::string>& log) {
  if (report && log && varnel::SameFile(files, *report, *log))
    return "The report \"" + files.FullPath(*report) + "\" is the log file \"" +
           files.FullPath(*log) + "\"; give the report a file of its own. Nothing was installed.";
  return root ? varnel::RecordPathRefused(files, *root, path, what) : std::string();
}

// A refused command line leaves its reason in the log it names, when it names one: that log
// is where the deployment tool's administrators look; and it replaces the report it names, so
// that an earlier run's report does not stand for this one. Neither is kept where a line that
// was understood would not keep it (in the tree of the root the line names, or the one file
// for both). A log that cannot be opened changes nothing; the reason is on stderr anyway.
void RecordRefusal(const std::vector<std::string>& args, const std::string& reason) {
  const std::optional<std::string> named = varnel::NamedLog(args);
  const std::optional<std::string> log = named ? std::optional(LogPath(*named)) : std::nullopt;
  const std::optional<std::string> report = varnel::NamedReport(args);
  if (!log && !report) return;
  auto files = platform::MakeNativeFileSystem();
  std::string error;
  const std::optional<varnel::InstallRoot> root =
      varnel::ChooseInstallRoot(*files, varnel::NamedRoot(args), error);
  varnel::RunRecord record(*files, nullptr, VARNEL_VERSION);
  record.NotInstalling();
  record.SetFacts(Facts(args, RefusedMode(args)));
  if (report && RecordRefused(*files, root, *report, "report", report, log).empty())
    record.ReportTo(*report);
  if (log && RecordRefused(*files, root, *log, "log file", report, log).empty() &&
      record.OpenLog(*log).ok())
    record.Note(StartLine(args));
  record.Refused(reason);
  record.Finish(varnel::kUsageExitCode);
}

// The program; main below says plainly what escapes it.
int Run(int argc, char** argv) {
  // A closed output pipe loses the progress and messages, never the installation.
  platform::IgnoreBrokenPipes();
  platform::GiveLargeBuffersBack();
  platform::ReserveLittleAddressSpace();
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  std::string error;
  auto options = varnel::ParseOptions(args, error);
  if (!options) {
    platform::UseParentConsole();
    std::fprintf(stderr, "%s\n", error.c_str());
    RecordRefusal(args, error);
    return varnel::kUsageExitCode;
  }
  const bool install = options->mode == varnel::Mode::kInstall;
  // Where nobody could see a window or answer an error box, the run is a silent one.
  std::string unattended;
  if (install && !options->silent && !platform::InteractiveSession(unattended))
    options->silent = true;
  else
    unattended.clear();
  if (!install || options->silent) platform::UseParentConsole();
  switch (options->mode) {
    case varnel::Mode::kHelp:
      std::fputs(varnel::HelpText().c_str(), stdout);
      return varnel::kExitDone;
    case varnel::Mode::kVersion:
      std::printf("instalador %s\n%s\n", VARNEL_VERSION, VARNEL_COPYRIGHT);
      return varnel::kExitDone;
    case varnel::Mode::kSummary:
      // Reads reports only: no install root, lock, log or window.
      return varnel::Summarize(*platform::MakeNativeFileSystem(), options->summary, options->csv,
                               stdout, stderr);
    default:
      break;
  }

  auto files = varnel::MakeRunFileSystem();
  // A log or report that fails is said once on stderr; the run goes on and ends with an error.
  varnel::RunRecord record(
      *files,
      [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
      },
      VARNEL_VERSION);
  if (!install) record.NotInstalling();
  record.SetFacts(Facts(args, varnel::RunModeName(*options)));
  // Held by whoever ends the process (never given back): the run's end, or a stop signal once
  // the picture in hand is written. Each picture is written holding it.
  std::mutex gate;
  platform::RootLock lock;
  // With --keep-going a file another program holds is waited for, then kept for the next
  // restart; one budget of waiting for the whole run.
  std::optional<varnel::FilesInUse> inUse;
  if (options->keepGoing) inUse.emplace(varnel::FilesInUse::ForKeepGoing());
  record.RestartExitCode(options->restartExitCode);
  std::optional<varnel::FileSink> fileSink;
  std::optional<varnel::GatedSink> gatedSink;
  // Set by whichever ends the run first: its own end, or a stop signal.
  std::atomic<bool> ending{false};
  // SIGINT, SIGTERM or SIGHUP: the file in hand is finished and the files written are closed,
  // the stop is logged (and reported) and the lock given up as at a normal end, then the
  // process ends by the signal. Once the run's own end has begun (its log lines and report
  // written, which a disk or server that does not answer can hold up), the signal ends the
  // process as it stands: the lock is given up already.
  platform::StopOnSignals([&](int signal) {
    if (ending.exchange(true)) return;
    gate.lock();
    // The files waiting to be put in place are given up (their temporary files deleted) and
    // those in place counted; the files written so far are closed, and one whose close failed
    // is told and removed.
    const varnel::FinishedWrites finished =
        gatedSink ? gatedSink->StopHolding() : varnel::FinishedWrites{};
    if (fileSink)
      for (const varnel::FailedClose& failed : fileSink->Settle(/*wait=*/true))
        record.FileCloseFailed(failed.write, failed.why, failed.removed);
    record.Stopped(signal, finished);
    lock.lock.reset();
  });
  // Ends the run with `code`: the lock given up (its file deleted), then the record's end (the
  // log's last lines, the report, the summary line), then the process. A stop that came first
  // ends the process itself; the signal thread may still use what main holds.
  const auto finish = [&](int code) -> int {
    if (ending.exchange(true))
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    gate.lock();
    lock.lock.reset();
    platform::ExitProcess(record.Finish(code));
  };

  std::unique_ptr<platform::Screen> screen;
  if (install) {
    screen = platform::MakeNativeScreen(/*window=*/!options->silent);
    // The run ends, on a terminal, with the summary line its log gets.
    record.SummaryTo([&screen](const std::string& line) { screen->ShowSummary(line); });
  }
  // A message before the run starts: in the error box of an installation, else on stderr.
  const auto tell = [&](const std::string& text) {
    if (screen)
      screen->ShowError(varnel::kApplicationTitle, text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  };
  // A run refused before it starts: said, recorded (the report too) and ended.
  const auto refuse = [&](const std::string& text, int code) {
    tell(text);
    record.RunRefused(text);
    return finish(code);
  };

  // The root is chosen before the log is opened, so that a log inside the tree the run writes
  // is refused before anything is written; a root that cannot be used is still logged.
  // An installation from a command line of other installers' switches names its root or is
  // started in the product's folder; and the folder its /DIR= or /D= names is made when missing.
  const varnel::RootRules rules{
      .rootOption = varnel::RootOptionName(*options),
      .currentMustShowProduct = install && options->installerSwitches,
      .createMissingGiven = install && options->createRoot,
  };
  bool rootCreated = false;
  const std::optional<varnel::InstallRoot> root =
      varnel::ChooseInstallRoot(*files, options->root, error, rules, &rootCreated);
  if (root) record.SetRoot(files->FullPath(root->Folder()));
  // The place the run works in, as the file system spells it, for the log.
  const std::string rootShown = root ? files->SpelledPath(root->Folder()) : std::string();
  const std::optional<std::string> logPath =
      options->log ? std::optional(LogPath(*options->log)) : std::nullopt;
  if (options->report) {
    // A report inside the tree, or at the log, is refused, and not written there either (nor
    // is the log).
    if (const std::string refused =
            RecordRefused(*files, root, *options->report, "report", options->report, logPath);
        !refused.empty())
      return refuse(refused, varnel::kExitError);
    record.ReportTo(*options->report);
    if (root) record.KeepReportOutOf(*root);
    // From now on the report says this run: "running" until its end replaces it.
    record.ReportRunning();
  }
  if (logPath) {
    const std::string& path = *logPath;
    if (root) {
      if (const std::string refused = varnel::RecordPathRefused(*files, *root, path);
          !refused.empty())
        return refuse(refused, varnel::kExitError);
    }
    std::string why;
    if (const platform::Status opened = record.OpenLog(path, &why); !opened.ok()) {
      if (const std::string cwd = varnel::CurrentFolderUnreadable(*files, path); !cwd.empty())
        return refuse(cwd + " Nothing was installed.", varnel::kExitError);
      return refuse("Cannot open the log file \"" + files->FullPath(path) +
                        "\": " + (why.empty() ? opened.text() : why) + " Nothing was installed.",
                    varnel::kExitError);
    }
  }
  record.Note(StartLine(args));
  if (!options->ignored.empty())
    record.Note("ignored: " + varnel::DescribeArguments(options->ignored));
  if (!unattended.empty()) record.Note("unattended (" + unattended + "): running as --silent");

  if (!root) return refuse(error, varnel::kExitError);
  record.Note("install root " + rootShown +
              (rootCreated     ? " (given, and created)"
               : options->root ? " (given)"
                               : " (the current folder)"));

  // With --wait, a root another installation holds is waited for until it ends, up to that
  // long (a root on a file server that many workstations install into at log-on). Returns
  // whether it is still held.
  const auto waitWhileHeld = [&](const std::function<bool()>& held) {
    if (!held()) return false;
    if (options->waitSeconds <= 0) return true;
    record.Note("install root held by another installation: waiting up to " +
                std::to_string(options->waitSeconds) + " s");
    const auto begun = std::chrono::steady_clock::now();
    const auto until = begun + std::chrono::seconds(options->waitSeconds);
    bool still = true;
    while (still && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      still = held();
    }
    const long waited = static_cast<long>(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() + 0.5);
    record.Note(still ? "install root still held after " + std::to_string(waited) + " s"
                      : "waited " + std::to_string(waited) + " s for the other installation");
    return still;
  };

  // A tree that a run is writing is not compared: it would be reported half written.
  if (options->mode == varnel::Mode::kVerify &&
      waitWhileHeld([&] { return platform::InstallRootBusy(root->Folder()); }))
    return refuse("Another installation is running in " + files->FullPath(root->Folder()) +
                      ". Nothing was compared; try again when it has ended.",
                  varnel::kExitAnotherInstallation);
  if (options->mode == varnel::Mode::kList)
    return finish(varnel::ListPlan(*files, *root, stdout, stderr));
  if (!install) {
    varnel::TreeCheck check;
    const int code = varnel::VerifyTree(*files, *root, options->strict, stdout, stderr, &check);
    // A check that could not be made has nothing to tell.
    if (check.checked != 0) record.Verified(check);
    return finish(code);
  }

  // One installation at a time on an install root; a second one writes nothing and asks the
  // deployment tool to try again later. Taken holding the gate, so that a stop meanwhile finds
  // the lock to give up.
  waitWhileHeld([&] {
    const std::lock_guard<std::mutex> hold(gate);
    lock = platform::LockInstallRoot(root->Folder());
    return lock.outcome == platform::RootLock::Outcome::kHeld;
  });
  if (lock.outcome == platform::RootLock::Outcome::kHeld)
    return refuse("Another installation is running in " + files->FullPath(root->Folder()) +
                      ". Nothing was installed; try again when it has ended.",
                  varnel::kExitAnotherInstallation);
  // Not locked for another reason: going on could work beside another run.
  if (lock.outcome != platform::RootLock::Outcome::kTaken) {
    // An error of the system rather than a refusal of the run: the report says "failed".
    const std::string text = "Cannot lock the install root " + files->FullPath(root->Folder()) +
                             ": " + lock.reason + " Nothing was installed.";
    tell(text);
    record.ErrorShown(text, "");
    return finish(varnel::kExitError);
  }
  {
    const std::lock_guard<std::mutex> hold(gate);
    fileSink.emplace(*files, options->repair, inUse ? &*inUse : nullptr, options->keepGoing);
    gatedSink.emplace(gate, *fileSink);
  }
  // The lock is given up (its file deleted) and the log closed before the process ends.
  return varnel::RunInstaller({*files, *root, *screen, [&](int code) { finish(code); }, &*gatedSink,
                               &record, options->repair, options->keepGoing,
                               logPath && record.Logging() ? files->FullPath(*logPath) : "",
                               inUse ? &*inUse : nullptr});
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    // What no part of the run could contain: memory, a thread or a descriptor that ran out
    // before the run or around it (within the run, an error is shown and the run goes on). It
    // is said plainly, and the process ends as at any other end.
    std::fprintf(stderr, "%s\n", forms::WithFullStop(forms::MessageOf(error)).c_str());
    platform::ExitProcess(varnel::kExitError);
  }
}
