// The record of a run for the people who support it: a log file, when one is asked for, with
// one line per event, each with its time and the process's id; and a report, when one is asked
// for, one JSON object that sums the run up for a collector. The log is UTF-8, appended to,
// each line written at once, so a run that stops on an error, or is killed, leaves its log up
// to that point. The report is written whole at the end, beside its name and then moved there,
// so that whoever reads it never reads half of one.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  std::string why;  // for a sheet that did not run to its end: the reason

  std::size_t NotAttempted() const {
    const std::size_t attempted = written + alreadyRight + failed;
    return attempted >= planned ? 0 : planned - attempted;
  }
};

// A file that could not be written, as the report lists it.
struct FailedFile {
  std::string file;     // full path
  std::string picture;  // "<sheet> <component>.<slot>"
  std::string reason;   // the error, with the system's reason
};

class RunRecord : public RunEvents {
 public:
  // `version` is the program's, for the report.
  explicit RunRecord(platform::FileSystem& files, std::string version = std::string());

  // Starts keeping the log at `path` (its end); an error when it cannot be opened or written.
  platform::Status OpenLog(const std::string& path);
  bool Logging() const { return log_ != nullptr; }
  // Writes the report to `path` when the run finishes; the path is taken whole now, since the
  // run changes its current folder.
  void ReportTo(const std::string& path);
  // The run lists or checks the plan instead of installing: its end line sums up nothing.
  void NotInstalling() { installing_ = false; }
  // What the report names as the install root, once it is known.
  void SetRoot(const std::string& root) { root_ = root; }

  // One line with the time and process id in front; nothing when no log is kept.
  void Note(const std::string& text);
  // The end of a run: a line for each sheet that did not run, the summary line, and the report.
  // Returns the exit code the process ends with: `exitCode`, or 1 when the report that was
  // asked for could not be written (the failure is said on stderr).
  int Finish(int exitCode);

  std::size_t FilesWritten() const;
  std::size_t FilesFailed() const;
  const std::vector<SheetTally>& Sheets() const { return sheets_; }

  void FolderNotCreated(const std::string& path, const platform::Status& why) override;
  void FileWritten(const PlannedWrite& write) override;
  void FileFailed(const PlannedWrite& write, const std::exception& error) override;
  void FileAlreadyRight(const PlannedWrite& write) override;
  void SheetEnded(const std::string& sheet, std::size_t written,
                  const std::exception* error) override;
  void SheetNotLoaded(const std::string& sheet, const std::exception& error) override;
  void MarkerFile(const std::string& path, MarkerOutcome outcome,
                  const platform::Status& why) override;
  void ErrorShown(const std::string& text, const std::string& detail) override;

 private:
  SheetTally& Tally(const std::string& sheet);
  std::string SummaryLine(int exitCode, double seconds) const;
  std::string ReportJson(int exitCode) const;
  platform::Status WriteReport(const std::string& json);

  platform::FileSystem& files_;
  std::string version_;
  std::unique_ptr<platform::File> log_;
  std::optional<std::string> report_;
  std::string root_;
  bool installing_ = true;
  std::chrono::steady_clock::time_point start_;
  std::chrono::system_clock::time_point started_;
  std::vector<SheetTally> sheets_;
  std::vector<FailedFile> failures_;
  // The first error that stopped the run before it could write (kept for the sheets' reason).
  std::string stoppedBy_;
};

// The time as the log writes it: local time with its offset from UTC, to the second
// ("2026-12-10T07:14:03-03:00").
std::string LogTimestamp(std::chrono::system_clock::time_point when);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace varnel
