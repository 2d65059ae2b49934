// The record of a run for the people who support it: a log file, when one is asked for, with
// one line per event, each with its time and the process's id; and a report, when one is asked
// for, one JSON object that sums the run up for a collector. The log is UTF-8, appended to,
// each line written at once, so a run that stops on an error, or is killed, leaves its log up
// to that point; a control character or a byte that is not UTF-8 in a line (a folder's name
// may hold a line break) is written as \xHH, so every event is one line and none can be forged.
// The report is written whole, into a file made new beside its name under a name nobody can
// guess, and then moved there, so that whoever reads it never reads half of one: once when the
// run starts, saying "running" (a run that is killed leaves that, not an earlier run's
// success), and again at the end. Paths in both are spelled as the file system holds them.
//
// A log that cannot be written any more (a full disk) does not stop the installation: the
// record says so once, through `complain`, with the system's reason and the log's path, writes
// no more lines, and the run's exit code becomes an error's. A report that cannot be written
// is said and counted the same way.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Options.h"
#include "app/Plan.h"
#include "app/StopGate.h"
#include "base/Mutex.h"
#include "base/Result.h"
#include "export/InstallRoot.h"
#include "export/RunEvents.h"
#include "platform/FileSystem.h"

namespace varnel {

// How one sheet's part of the run went, counted against the files its complete run writes.
struct SheetTally {
  enum class State {
    kNotRun,     // never created (the run stopped before it, or could not start)
    kDone,       // ran to its end
    kStopped,    // stopped by an error
    kNotLoaded,  // its stored layout could not be loaded: nothing written
  };
  std::string sheet;
  State state = State::kNotRun;
  std::size_t planned = 0;
  std::size_t written = 0;
  std::size_t alreadyRight = 0;
  std::size_t failed = 0;
  std::size_t atRestart = 0;  // staged to replace a file in use at the next restart
  std::string why;            // for a sheet that did not run to its end: the reason

  std::size_t NotAttempted() const {
    const std::size_t attempted = written + alreadyRight + failed + atRestart;
    return attempted >= planned ? 0 : planned - attempted;
  }
};

// A file that could not be written, as the report lists it.
struct FailedFile {
  std::string file;     // full path
  std::string picture;  // "<sheet> <component>.<slot>"
  std::string reason;   // the error, with the system's reason
};

// What the report tells of the run besides its counts: what was run, by whom, on which machine.
struct RunFacts {
  std::string mode = "install";        // "install", "repair" or "verify" (RunModeName)
  std::vector<std::string> arguments;  // the command line's arguments, as given
  std::string programPath;             // the executable's full path
  std::string machine;                 // the computer's name
  std::string user;                    // the account the run runs as
};

// The report's object format; a report without the "format" key is of format 1.
inline constexpr int kReportFormat = 2;
// How many of the files written the report names.
inline constexpr std::size_t kWrittenFilesListed = 100;

class RunRecord : public RunEvents {
 public:
  // `version` is the program's, for the report; `complain` hears, once, that the log or the
  // report could not be written.
  explicit RunRecord(platform::FileSystem& files,
                     std::function<void(const std::string&)> complain = nullptr,
                     std::string version = std::string());

  // Starts keeping the log at `path` (its end); fails when it cannot be opened, with the
  // reason: "it is not a regular file." for a path that names anything else (a pipe, a device,
  // a folder), else the system's, or the file system's for a link or another user's file there
  // (FileSystem::OpenForAppend).
  Result<void> OpenLog(const std::string& path) EXCLUDES(mutex_);
  bool Logging() const EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    return log_ != nullptr;
  }
  // A line or the closing of the log failed, or the report could not be written.
  bool LogFailed() const EXCLUDES(mutex_);
  // Writes the report to `path` when the run finishes; the path is taken whole now, since the
  // run changes its current folder.
  void ReportTo(const std::string& path) EXCLUDES(mutex_);
  // The report stays out of the tree a run on `root` writes: just before it replaces its name,
  // where that lies is looked at again (RecordPathRefused), and a report that would land in the
  // tree is not written (an error of the run).
  void KeepReportOutOf(const InstallRoot& root) EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    reportGuard_ = root;
  }
  // The run lists or checks the plan instead of installing: its end line sums up nothing.
  void NotInstalling() EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    installing_ = false;
  }
  // What the report names as the install root, once it is known.
  void SetRoot(const std::string& root) EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    root_ = root;
  }
  // What the report says the run is, and who runs it where.
  void SetFacts(RunFacts facts) EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    facts_ = std::move(facts);
  }
  // Writes the report now with the result "running", when one is asked for: the run has been
  // accepted and is about to start. A report that cannot be written is said once, logged, and
  // makes the run's exit code an error's; the end tries again.
  void ReportRunning() EXCLUDES(mutex_);
  // Who hears an installation's summary line (without the log's time and process id) when the
  // run finishes, whether or not a log is kept: the terminal shows it.
  void SummaryTo(std::function<void(const std::string&)> hear) EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    summaryTo_ = std::move(hear);
  }

  // One line with the time and process id in front; nothing when no log is kept. Safe from
  // any thread.
  void Note(const std::string& text) EXCLUDES(mutex_);
  // The command line was refused for `reason`: its line, and the reason the report gives.
  void Refused(const std::string& reason) EXCLUDES(mutex_);
  // The run was refused before it wrote anything (its install root, log or report cannot be
  // used): the error's line, and the report's result "refused".
  void RunRefused(const std::string& text) EXCLUDES(mutex_);
  // The check of --verify: a line for each difference; the report and the end line give its
  // counts and lists.
  void Verified(const TreeCheck& check) EXCLUDES(mutex_);
  // The end of a run: a line for each sheet that did not run, the summary line, and the report.
  // Returns the exit code the process ends with: `exitCode`, or an error's when the log or the
  // report failed; a run that succeeded but left files to be replaced at the next restart ends
  // with the restart's code (RestartExitCode).
  int Finish(int exitCode) EXCLUDES(mutex_);
  // The code of a run that succeeded but needs a restart to put every file in place: 3010 (as
  // Windows Installer says it), or what /RESTARTEXITCODE= gives.
  void RestartExitCode(int code) EXCLUDES(mutex_) {
    const MutexLock hold(mutex_);
    restartExitCode_ = code;
  }
  // The end of a run stopped by `signal`: the stop, then as Finish with the exit status the
  // signal gives (128 + signal). Called from another thread holding the gate, while the run's
  // own thread waits; `finished` is what the picture sink had finished by then, so the file it
  // let finish is counted even before its sheet tells of it. When the run's own thread has held
  // the record for longer than the stop's patience (a log line or a report pending on a disk or
  // server that does not answer), nothing is written and the stop goes on without it: a stop
  // always ends the run.
  void Stopped(int signal, const FinishedWrites& finished = {}) EXCLUDES(mutex_);
  // How long Stopped waits for the record (10 s). Set before the run's threads start.
  void StopPatience(std::chrono::milliseconds patience) { stopPatience_ = patience; }

  std::size_t FilesWritten() const EXCLUDES(mutex_);
  std::size_t FilesFailed() const EXCLUDES(mutex_);
  std::size_t FilesAtRestart() const EXCLUDES(mutex_);

  void FolderNotCreated(const std::string& path, const platform::Status& why, bool needed) override;
  void FileWritten(const PlannedWrite& write) override;
  void FileFailed(const PlannedWrite& write, const std::exception& error) override;
  void FileCloseFailed(const PlannedWrite& write, const platform::Status& why,
                       const platform::Status& removed) override;
  void FileAtRestart(const PlannedWrite& write, const std::string& staged) override;
  void FileAlreadyRight(const PlannedWrite& write) override;
  void SheetEnded(const std::string& sheet, std::size_t written,
                  const std::exception* error) override;
  void SheetNotLoaded(const std::string& sheet, const std::exception& error) override;
  void MarkerFile(const std::string& path, MarkerOutcome outcome,
                  const platform::Status& why) override;
  void ErrorShown(const std::string& text, const std::string& detail) override;

 private:
  // Writes one line, reporting the first failure.
  void WriteLine(const std::string& text) REQUIRES(mutex_);
  // Closes the log, reporting a failure.
  void CloseLog() REQUIRES(mutex_);
  // The log could not be written: said once; no more lines.
  void LogWriteFailed(const platform::Status& why) REQUIRES(mutex_);
  // The sheets' lines, the report and the summary line. Returns the exit code.
  int FinishLocked(int exitCode) REQUIRES(mutex_);
  SheetTally& Tally(const std::string& sheet) REQUIRES(mutex_);
  // The sums over every sheet, as one tally.
  SheetTally Totals() const REQUIRES(mutex_);
  std::string SummaryLine(int exitCode, double seconds) const REQUIRES(mutex_);
  // The report's object; `running` for the one written as the run starts.
  std::string ReportJson(int exitCode, bool running = false) const REQUIRES(mutex_);
  // The report's "result" and "error" for a run that ended with `exitCode`.
  std::string ReportResult(int exitCode) const REQUIRES(mutex_);
  std::string ErrorText(int exitCode) const REQUIRES(mutex_);
  // `path` as the log and the report show it: spelled as the file system holds it, except
  // while a stop ends the run from another thread (the run's own may still be using the file
  // system then), when it is shown as the run names it.
  std::string Shown(const std::string& path) const REQUIRES(mutex_);
  // Keeps `text` as the first reason the run did not succeed, unless one is kept already.
  void FirstError(const std::string& text) REQUIRES(mutex_);
  // Writes the report (`json`); a failure is said once, logged, and counted.
  bool ReportWritten(const std::string& json) REQUIRES(mutex_);
  platform::Status WriteReport(const std::string& json) REQUIRES(mutex_);
  // Writes the report when one is asked for; a report that cannot be written is said, logged
  // and makes the code of a run that `succeeded` an error's. Returns the code.
  int ReportLocked(int exitCode, bool succeeded) REQUIRES(mutex_);
  // Gives each sheet that never ran the reason why; with `log`, a line for each.
  void ExplainSheetsNotRun(bool log) REQUIRES(mutex_);

  platform::FileSystem& files_;
  std::function<void(const std::string&)> complain_;
  std::string version_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::system_clock::time_point started_;
  // Timed, so that a stop can give up waiting for a record operation that hangs.
  mutable TimedMutex mutex_;
  // Read by a stop before it takes the mutex, so set before the run's threads start.
  std::chrono::milliseconds stopPatience_{10000};
  std::function<void(const std::string&)> summaryTo_ GUARDED_BY(mutex_);
  std::unique_ptr<platform::File> log_ GUARDED_BY(mutex_);
  std::string logPath_ GUARDED_BY(mutex_);
  bool logFailed_ GUARDED_BY(mutex_) = false;
  bool reportFailed_ GUARDED_BY(mutex_) = false;
  std::optional<std::string> report_ GUARDED_BY(mutex_);
  std::optional<InstallRoot> reportGuard_ GUARDED_BY(mutex_);
  // The writes told as written or already right, to tell whether the sink's last one was.
  std::size_t heard_ GUARDED_BY(mutex_) = 0;
  std::string root_ GUARDED_BY(mutex_);
  RunFacts facts_ GUARDED_BY(mutex_);
  bool installing_ GUARDED_BY(mutex_) = true;
  bool refused_ GUARDED_BY(mutex_) = false;
  // The first reason the run did not succeed; empty while none.
  std::string firstError_ GUARDED_BY(mutex_);
  // The first files written (kWrittenFilesListed), as the run names them.
  std::vector<std::string> writtenFiles_ GUARDED_BY(mutex_);
  // The check of --verify, when one was made.
  std::optional<TreeCheck> check_ GUARDED_BY(mutex_);
  // A report that could not be written has been said already.
  bool reportComplained_ GUARDED_BY(mutex_) = false;
  // Paths are spelled from the disk (Shown); not while a stop ends the run.
  bool spell_ GUARDED_BY(mutex_) = true;
  int restartExitCode_ GUARDED_BY(mutex_) = kExitRestartNeeded;
  std::vector<SheetTally> sheets_ GUARDED_BY(mutex_);
  std::vector<FailedFile> failures_ GUARDED_BY(mutex_);
  // Full paths, in the order they were staged.
  std::vector<std::string> atRestartFiles_ GUARDED_BY(mutex_);
  // The first error that stopped the run before it could write (kept for the sheets' reason).
  std::string stoppedBy_ GUARDED_BY(mutex_);
  // Why the run was stopped by a signal; empty when it was not.
  std::string signalled_ GUARDED_BY(mutex_);
};

// Whether a record of the run (`what`: "log file", "report") may be kept at `path` for a run
// on `root`; refused, with the message saying why, when it lies inside `btn` (a picture would
// replace it), at the lock file (deleted with the lock) or at the marker file (deleted at the end).
// Full paths are compared without regard to case, as the run names them, and so are the folders
// they lead to, by their identity: a path that reaches the tree through another spelling of the
// root (a link to it, a bind mount, /proc/self/cwd, another drive letter) is refused too, also
// while `btn` does not exist yet. The message ends with "Nothing was installed."
Result<void> CheckRecordPath(platform::FileSystem& files, const InstallRoot& root,
                             const std::string& path, const std::string& what = "log file");
// Where in that tree `path` lies ("is inside the btn folder, where the pictures are written"),
// or empty when it lies outside it.
std::string PlaceInTree(platform::FileSystem& files, const InstallRoot& root,
                        const std::string& path);

// Whether `a` and `b` name one file: by identity where one of them exists (through a link, a
// bind mount or another spelling), else by the identity of their folders and their names
// without regard to case, else by their full paths.
bool SameFile(platform::FileSystem& files, const std::string& a, const std::string& b);

// `text` made one line of UTF-8 for the log: each control character, and each byte that is not
// part of well-formed UTF-8, written as \xHH.
std::string LogLineText(const std::string& text);

// The time as the log writes it: local time with its offset from UTC, to the second
// ("2026-12-10T07:14:03-03:00").
std::string LogTimestamp(std::chrono::system_clock::time_point when);

// `text` as a JSON string, quotes included; each byte that is not part of well-formed UTF-8 (a
// Linux folder's name may hold any) becomes U+FFFD, so the report is always valid JSON.
std::string JsonString(const std::string& text);

}  // namespace varnel
