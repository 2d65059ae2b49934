// instalador: lays down the Varnel product's button images under the install root.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

// Whether a record of the run may be kept at `path` when the run names `report` and `log`
// (`root` is null when there is none); refused, with the message saying why, when the report
// and the log are one file, or when it lies in the tree of `root`.
varnel::Result<void> CheckRecordPlace(platform::FileSystem& files, const varnel::InstallRoot* root,
                                      const std::string& path, const char* what,
                                      const std::optional<std::string>& report,
                                      const std::optional<std::string>& log) {
  if (report && log && varnel::SameFile(files, *report, *log))
    return varnel::Result<void>::Failed(
        "The report \"" + files.FullPath(*report) + "\" is the log file \"" + files.FullPath(*log) +
        "\"; give the report a file of its own. Nothing was installed.");
  if (root == nullptr) return {};
  return varnel::CheckRecordPath(files, *root, path, what);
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
  const varnel::Result<varnel::InstallRoot> root =
      varnel::ChooseInstallRoot(*files, varnel::NamedRoot(args));
  const varnel::InstallRoot* rootOrNull = root ? &*root : nullptr;
  varnel::RunRecord record(*files, nullptr, VARNEL_VERSION);
  record.NotInstalling();
  record.SetFacts(Facts(args, varnel::RefusedModeName(args)));
  if (report && CheckRecordPlace(*files, rootOrNull, *report, "report", report, log).ok())
    record.ReportTo(*report);
  if (log && CheckRecordPlace(*files, rootOrNull, *log, "log file", report, log).ok() &&
      record.OpenLog(*log).ok())
    record.Note(StartLine(args));
  record.Refused(reason);
  record.Finish(varnel::kUsageExitCode);
}

// What every run of the process does first.
void PrepareTheProcess() {
  // A closed output pipe loses the progress and messages, never the installation.
  platform::IgnoreBrokenPipes();
  platform::GiveLargeBuffersBack();
  platform::ReserveLittleAddressSpace();
}

// A command line that was not understood: said on stderr, left in the log and the report it
// names, and the usage code returned.
int RefuseCommandLine(const std::vector<std::string>& args, const std::string& error) {
  platform::UseParentConsole();
  std::fprintf(stderr, "%s\n", error.c_str());
  RecordRefusal(args, error);
  return varnel::kUsageExitCode;
}

// Where nobody could see a window or answer an error box, an installation is a silent one:
// `options` are made so, and the reason returned (empty when the run stays as asked). The
// parent's console is taken where the run writes its output there.
std::string GoSilentWhereNobodyWatches(varnel::Options& options) {
  const bool install = options.mode == varnel::Mode::kInstall;
  std::string unattended;
  if (install && !options.silent && !platform::InteractiveSession(unattended))
    options.silent = true;
  else
    unattended.clear();
  if (!install || options.silent) platform::UseParentConsole();
  return unattended;
}

// The modes that answer without an install root, lock, log or window: --help, --version and
// --summary. Their exit code, or nothing for a run on an install root.
std::optional<int> AnswerWithoutARoot(const varnel::Options& options) {
  switch (options.mode) {
    case varnel::Mode::kHelp:
      std::fputs(varnel::HelpText().c_str(), stdout);
      return varnel::kExitDone;
    case varnel::Mode::kVersion:
      std::printf("instalador %s\n%s\n", VARNEL_VERSION, VARNEL_COPYRIGHT);
      return varnel::kExitDone;
    case varnel::Mode::kSummary:
      return varnel::Summarize(*platform::MakeNativeFileSystem(), options.summary, options.csv,
                               stdout, stderr);
    default:
      return std::nullopt;
  }
}

// A run on an install root: an installation, --verify or --list. It holds what the run's end
// and a stop signal share: the record, the gate every picture is written under, the lock on
// the install root and the picture sinks.
class RootRun {
 public:
  RootRun(const std::vector<std::string>& args, const varnel::Options& options)
      : args_(args),
        options_(options),
        install_(options.mode == varnel::Mode::kInstall),
        files_(varnel::MakeRunFileSystem()),
        // A log or report that fails is said once on stderr; the run goes on and ends with an
        // error.
        record_(
            *files_,
            [](const std::string& text) {
              std::fprintf(stderr, "%s\n", text.c_str());
              std::fflush(stderr);
            },
            VARNEL_VERSION) {
    if (!install_) record_.NotInstalling();
    record_.SetFacts(Facts(args, varnel::RunModeName(options)));
    // With --keep-going a file another program holds is waited for, then kept for the next
    // restart; one budget of waiting for the whole run.
    if (options.keepGoing) inUse_.emplace(varnel::FilesInUse::ForKeepGoing());
    record_.RestartExitCode(options.restartExitCode);
    StopOnSignals();
  }
  RootRun(const RootRun&) = delete;
  RootRun& operator=(const RootRun&) = delete;

  // The run, from the choice of its install root to its end; it ends the process.
  int Run(const std::string& unattended) {
    OpenScreen();
    bool rootCreated = false;
    const varnel::Result<varnel::InstallRoot> root = ChooseRoot(rootCreated);
    if (const std::optional<int> refused = KeepRecords(root ? &*root : nullptr)) return *refused;
    NoteStart(unattended);
    if (!root) return Refuse(root.message(), varnel::kExitError);
    record_.Note("install root " + files_->SpelledPath(root->Folder()) +
                 (rootCreated     ? " (given, and created)"
                  : options_.root ? " (given)"
                                  : " (the current folder)"));
    if (!install_) return CheckOrList(*root);
    if (const std::optional<int> refused = LockRoot(*root)) return *refused;
    return Install(*root);
  }

 private:
  // SIGINT, SIGTERM or SIGHUP: the file in hand is finished and the files written are closed,
  // the stop is logged (and reported) and the lock given up as at a normal end, then the
  // process ends by the signal. Once the run's own end has begun (its log lines and report
  // written, which a disk or server that does not answer can hold up), the signal ends the
  // process as it stands: the lock is given up already.
  void StopOnSignals() {
    platform::StopOnSignals([this](int signal) { StopBySignal(signal); });
  }

  // On the signal thread. The gate is taken and never given back: the process ends holding it.
  // The analysis cannot follow that, nor that the sink's gate is this one (it knows the sink's
  // by its own name), so it is not made here.
  void StopBySignal(int signal) NO_THREAD_SAFETY_ANALYSIS {
    if (ending_.exchange(true)) return;
    gate_.Lock();
    // The files waiting to be put in place are given up (their temporary files deleted) and
    // those in place counted; the files written so far are closed, and one whose close failed
    // is told and removed.
    const varnel::FinishedWrites finished =
        gatedSink_ ? gatedSink_->StopHolding() : varnel::FinishedWrites{};
    if (fileSink_)
      for (const varnel::FailedClose& failed : fileSink_->Settle(/*wait=*/true))
        record_.FileCloseFailed(failed.write, failed.why, failed.removed);
    record_.Stopped(signal, finished);
    lock_.lock.reset();
  }

  // Ends the run with `code`: the lock given up (its file deleted), then the record's end (the
  // log's last lines, the report, the summary line), then the process. A stop that came first
  // ends the process itself; the signal thread may still use what the run holds. The gate is
  // taken and never given back, which the analysis cannot follow, so it is not made here.
  [[noreturn]] void Finish(int code) NO_THREAD_SAFETY_ANALYSIS {
    if (ending_.exchange(true))
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    gate_.Lock();
    lock_.lock.reset();
    platform::ExitProcess(record_.Finish(code));
  }

  // An installation shows its window, or the terminal; it ends, on a terminal, with the
  // summary line its log gets.
  void OpenScreen() {
    if (!install_) return;
    screen_ = platform::MakeNativeScreen(/*window=*/!options_.silent);
    record_.SummaryTo([this](const std::string& line) { screen_->ShowSummary(line); });
  }

  // A message before the run starts: in the error box of an installation, else on stderr.
  void Tell(const std::string& text) {
    if (screen_)
      screen_->ShowError(varnel::kApplicationTitle, text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }

  // A run refused before it starts: said, recorded (the report too) and ended.
  int Refuse(const std::string& text, int code) {
    Tell(text);
    record_.RunRefused(text);
    Finish(code);
  }

  // The install root, chosen before the log is opened, so that a log inside the tree the run
  // writes is refused before anything is written; a root that cannot be used is still logged.
  // An installation from a command line of other installers' switches names its root or is
  // started in the product's folder; and the folder its /DIR= or /D= names is made when
  // missing.
  varnel::Result<varnel::InstallRoot> ChooseRoot(bool& created) {
    const varnel::RootRules rules{
        .rootOption = varnel::RootOptionName(options_),
        .currentMustShowProduct = install_ && options_.installerSwitches,
        .createMissingGiven = install_ && options_.createRoot,
    };
    varnel::Result<varnel::InstallRoot> root =
        varnel::ChooseInstallRoot(*files_, options_.root, rules, &created);
    if (root) record_.SetRoot(files_->FullPath(root->Folder()));
    if (options_.log) logPath_ = LogPath(*options_.log);
    return root;
  }

  // The report and the log, when asked for, for a run on `root` (null when it has none); a
  // place that cannot be used refuses the run (its exit code returned).
  std::optional<int> KeepRecords(const varnel::InstallRoot* root) {
    if (options_.report) {
      // A report inside the tree, or at the log, is refused, and not written there either (nor
      // is the log).
      if (const varnel::Result<void> allowed = CheckRecordPlace(
              *files_, root, *options_.report, "report", options_.report, logPath_);
          !allowed)
        return Refuse(allowed.message(), varnel::kExitError);
      record_.ReportTo(*options_.report);
      if (root) record_.KeepReportOutOf(*root);
      // From now on the report says this run: "running" until its end replaces it.
      record_.ReportRunning();
    }
    if (!logPath_) return std::nullopt;
    const std::string& path = *logPath_;
    if (root) {
      if (const varnel::Result<void> allowed = varnel::CheckRecordPath(*files_, *root, path);
          !allowed)
        return Refuse(allowed.message(), varnel::kExitError);
    }
    if (const varnel::Result<void> opened = record_.OpenLog(path); !opened) {
      if (const varnel::Result<void> readable = varnel::CheckCurrentFolder(*files_, path);
          !readable)
        return Refuse(readable.message() + " Nothing was installed.", varnel::kExitError);
      return Refuse("Cannot open the log file \"" + files_->FullPath(path) +
                        "\": " + opened.message() + " Nothing was installed.",
                    varnel::kExitError);
    }
    return std::nullopt;
  }

  // The log's first lines: the start, the switches ignored, a run gone silent.
  void NoteStart(const std::string& unattended) {
    record_.Note(StartLine(args_));
    if (!options_.ignored.empty())
      record_.Note("ignored: " + varnel::DescribeArguments(options_.ignored));
    if (!unattended.empty()) record_.Note("unattended (" + unattended + "): running as --silent");
  }

  // With --wait, a root another installation holds is waited for until it ends, up to that
  // long (a root on a file server that many workstations install into at log-on). Returns
  // whether it is still held.
  bool WaitWhileHeld(const std::function<bool()>& held) {
    if (!held()) return false;
    if (options_.waitSeconds <= 0) return true;
    record_.Note("install root held by another installation: waiting up to " +
                 std::to_string(options_.waitSeconds) + " s");
    const auto begun = std::chrono::steady_clock::now();
    const auto until = begun + std::chrono::seconds(options_.waitSeconds);
    bool still = true;
    while (still && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      still = held();
    }
    const long waited = static_cast<long>(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() + 0.5);
    record_.Note(still ? "install root still held after " + std::to_string(waited) + " s"
                       : "waited " + std::to_string(waited) + " s for the other installation");
    return still;
  }

  // --verify or --list.
  int CheckOrList(const varnel::InstallRoot& root) {
    // A tree that a run is writing is not compared: it would be reported half written.
    if (options_.mode == varnel::Mode::kVerify &&
        WaitWhileHeld([&] { return platform::InstallRootBusy(root.Folder()); }))
      return Refuse("Another installation is running in " + files_->FullPath(root.Folder()) +
                        ". Nothing was compared; try again when it has ended.",
                    varnel::kExitAnotherInstallation);
    if (options_.mode == varnel::Mode::kList)
      Finish(varnel::ListPlan(*files_, root, stdout, stderr));
    varnel::TreeCheck check;
    const int code = varnel::VerifyTree(*files_, root, options_.strict, stdout, stderr, &check);
    // A check that could not be made has nothing to tell.
    if (check.checked != 0) record_.Verified(check);
    Finish(code);
  }

  // One installation at a time on an install root; a second one writes nothing and asks the
  // deployment tool to try again later. Taken holding the gate, so that a stop meanwhile finds
  // the lock to give up. The exit code of a run that cannot have the lock.
  std::optional<int> LockRoot(const varnel::InstallRoot& root) {
    WaitWhileHeld([&] {
      const varnel::MutexLock hold(gate_);
      lock_ = platform::LockInstallRoot(root.Folder());
      return lock_.outcome == platform::RootLock::Outcome::kHeld;
    });
    if (lock_.outcome == platform::RootLock::Outcome::kHeld)
      return Refuse("Another installation is running in " + files_->FullPath(root.Folder()) +
                        ". Nothing was installed; try again when it has ended.",
                    varnel::kExitAnotherInstallation);
    // Not locked for another reason: going on could work beside another run.
    if (lock_.outcome != platform::RootLock::Outcome::kTaken) {
      // An error of the system rather than a refusal of the run: the report says "failed".
      const std::string text = "Cannot lock the install root " + files_->FullPath(root.Folder()) +
                               ": " + lock_.reason + " Nothing was installed.";
      Tell(text);
      record_.ErrorShown(text, "");
      Finish(varnel::kExitError);
    }
    return std::nullopt;
  }

  // The installation itself; the lock is given up (its file deleted) and the log closed before
  // the process ends.
  int Install(const varnel::InstallRoot& root) {
    {
      const varnel::MutexLock hold(gate_);
      fileSink_.emplace(*files_, options_.repair, inUse_ ? &*inUse_ : nullptr, options_.keepGoing);
      gatedSink_.emplace(gate_, *fileSink_);
    }
    return varnel::RunInstaller({*files_, root, *screen_, [this](int code) { Finish(code); },
                                 &*gatedSink_, &record_, options_.repair, options_.keepGoing,
                                 logPath_ && record_.Logging() ? files_->FullPath(*logPath_) : "",
                                 inUse_ ? &*inUse_ : nullptr});
  }

  const std::vector<std::string>& args_;
  const varnel::Options options_;
  const bool install_;
  std::unique_ptr<platform::FileSystem> files_;
  varnel::RunRecord record_;
  // Held by whoever ends the process (never given back): the run's end, or a stop signal once
  // the picture in hand is written. Each picture is written holding it (the sink's rules name
  // it). The lock and the sinks below are set holding it, so that a stop finds them whole, and
  // only by the run's own thread, which reads them without it.
  varnel::Mutex gate_;
  platform::RootLock lock_;
  std::optional<varnel::FilesInUse> inUse_;
  std::optional<varnel::FileSink> fileSink_;
  std::optional<varnel::GatedSink> gatedSink_;
  // Set by whichever ends the run first: its own end, or a stop signal.
  std::atomic<bool> ending_{false};
  std::unique_ptr<platform::Screen> screen_;
  std::optional<std::string> logPath_;
};

// The program; main below says plainly what escapes it.
int Run(int argc, char** argv) {
  PrepareTheProcess();
  const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
  varnel::Result<varnel::Options> options = varnel::ParseOptions(args);
  if (!options) return RefuseCommandLine(args, options.message());
  const std::string unattended = GoSilentWhereNobodyWatches(*options);
  if (const std::optional<int> answered = AnswerWithoutARoot(*options)) return *answered;
  RootRun run(args, *options);
  return run.Run(unattended);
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
