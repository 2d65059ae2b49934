// The record of a run for the people who support it: a log file, when one is asked for, with
// one line per event, each with its time. UTF-8, appended to, each line written at once, so a
// run that stops on an error, or is killed, leaves its log up to that point.
//
// A log that cannot be written any more (a full disk) does not stop the installation: the
// record says so once, through `complain`, with the system's reason and the log's path, writes
// no more lines, and the run's exit code becomes an error's.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "export/InstallRoot.h"
#include "export/RunEvents.h"
#include "platform/FileSystem.h"

namespace varnel {

class RunRecord : public RunEvents {
 public:
  explicit RunRecord(platform::FileSystem& files,
                     std::function<void(const std::string&)> complain = nullptr);

  // Starts keeping the log at `path` (its end); an error when it cannot be opened. A path that
  // names anything but a regular file (a pipe, a device, a folder) is refused with `why` saying
  // so; otherwise `why` (when given) is empty and the Status carries the system's reason.
  platform::Status OpenLog(const std::string& path, std::string* why = nullptr);
  bool Logging() const { return log_ != nullptr; }
  // A line or the closing of the log failed: the log is incomplete.
  bool LogFailed() const;

  // One line with the time in front; nothing when no log is kept. Safe from any thread.
  void Note(const std::string& text);
  // The last line of a run: what was written and failed, how long it took, the exit code. Returns
  // the exit code the process ends with: `exitCode`, or an error's when the log failed.
  int Finish(int exitCode);
  // The last line of a run stopped by `signal` after writing `files` files; the log is closed.
  void Stopped(int signal, std::size_t files);

  std::size_t FilesWritten() const { return written_; }
  std::size_t FilesFailed() const { return failed_; }

  void FolderNotCreated(const std::string& path, const platform::Status& why) override;
  void FileWritten(const PlannedWrite& write) override;
  void FileFailed(const PlannedWrite& write, const std::exception& error) override;
  void SheetEnded(const std::string& sheet, std::size_t written,
                  const std::exception* error) override;
  void SheetNotLoaded(const std::string& sheet, const std::exception& error) override;
  void MarkerFile(const std::string& path, MarkerOutcome outcome,
                  const platform::Status& why) override;
  void ErrorShown(const std::string& text, const std::string& detail) override;

 private:
  // Writes one line, reporting the first failure; `mutex_` held.
  void WriteLine(const std::string& text);
  // Closes the log, reporting a failure; `mutex_` held.
  void CloseLog();
  void Failed(const platform::Status& why);

  platform::FileSystem& files_;
  std::function<void(const std::string&)> complain_;
  mutable std::mutex mutex_;
  std::unique_ptr<platform::File> log_;
  std::string logPath_;
  bool failed_log_ = false;
  std::chrono::steady_clock::time_point start_;
  std::size_t written_ = 0;
  std::size_t failed_ = 0;
};

// Why the log may not be kept at `logPath` for a run on `root`, or empty when it may: inside
// `btn` (a picture would replace it), at the lock file (deleted with the lock) or at the marker
// file (deleted at the end). Full paths are compared without regard to case, as the run names
// them.
std::string LogPathRefused(platform::FileSystem& files, const InstallRoot& root,
                           const std::string& logPath);

// The time as the log writes it: local time with its offset from UTC, to the second
// ("2026-12-10T07:14:03-03:00").
std::string LogTimestamp(std::chrono::system_clock::time_point when);

}  // namespace varnel
