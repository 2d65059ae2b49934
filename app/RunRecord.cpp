#include "app/RunRecord.h"

#include <cstdio>
#include <ctime>

#include "app/Options.h"
#include "platform/InstanceLock.h"
#include "platform/Text.h"

namespace varnel {

std::string LogTimestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  std::tm utc{};
  // The log is written from one thread; the C library's shared results are copied at once.
  if (const std::tm* l = std::localtime(&seconds)) local = *l;
  if (const std::tm* u = std::gmtime(&seconds)) utc = *u;
  // The offset: local time read as if it were UTC, minus the real UTC.
  utc.tm_isdst = 0;
  std::tm localAsUtc = local;
  localAsUtc.tm_isdst = 0;
  const long offset =
      static_cast<long>(std::difftime(std::mktime(&localAsUtc), std::mktime(&utc)) / 60);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
  return text;
}

std::string LogPathRefused(platform::FileSystem& files, const InstallRoot& root,
                           const std::string& logPath) {
  const auto full = [&](const std::string& path) {
    return platform::LowerAscii(files.FullPath(path));
  };
  const std::string log = full(logPath);
  const std::string btn = full(root.Btn()) + "\\";
  const char* what = nullptr;
  if (log.compare(0, btn.size(), btn) == 0 || log + "\\" == btn)
    what = "is inside the btn folder, where the pictures are written";
  else if (log == full(root.Folder() + "\\" + platform::kRootLockFileName))
    what = "is the install root's lock file, deleted at the end of the run";
  else if (log == full(root.MarkerFile()))
    what = "is the marker file, deleted at the end of the run";
  if (what == nullptr) return std::string();
  return "The log file \"" + files.FullPath(logPath) + "\" " + what +
         "; give a log file outside it. Nothing was installed.";
}

RunRecord::RunRecord(platform::FileSystem& files, std::function<void(const std::string&)> complain)
    : files_(files), complain_(std::move(complain)), start_(std::chrono::steady_clock::now()) {}

platform::Status RunRecord::OpenLog(const std::string& path, std::string* why) {
  if (why != nullptr) why->clear();
  std::unique_ptr<platform::File> file;
  if (platform::Status opened = files_.OpenForAppend(path, file); !opened.ok()) {
    const platform::PathKind kind = files_.Inspect(path).kind;
    if (why != nullptr &&
        (kind == platform::PathKind::kOther || kind == platform::PathKind::kDirectory))
      *why = "it is not a regular file.";
    return opened;
  }
  const std::lock_guard<std::mutex> hold(mutex_);
  log_ = std::move(file);
  logPath_ = files_.FullPath(path);
  return platform::Status();
}

bool RunRecord::LogFailed() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return failed_log_;
}

void RunRecord::Failed(const platform::Status& why) {
  if (failed_log_) return;
  failed_log_ = true;
  if (complain_)
    complain_("The log file \"" + logPath_ + "\" could not be written: " + why.text() +
              " The installation goes on; the log is incomplete.");
}

void RunRecord::WriteLine(const std::string& text) {
  // After a failure no more lines: a log with holes in it would mislead.
  if (!log_ || failed_log_) return;
  const std::string line = LogTimestamp(std::chrono::system_clock::now()) + " " + text + "\n";
  if (const platform::Status written = log_->Write(line.data(), line.size()); !written.ok())
    Failed(written);
}

void RunRecord::CloseLog() {
  if (!log_) return;
  if (const platform::Status closed = log_->Close(); !closed.ok()) Failed(closed);
  log_.reset();
}

void RunRecord::Note(const std::string& text) {
  const std::lock_guard<std::mutex> hold(mutex_);
  WriteLine(text);
}

int RunRecord::Finish(int exitCode) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char figures[128];
  std::snprintf(figures, sizeof figures, "%zu files written, %zu failed, %.1f s", written_, failed_,
                seconds);
  const std::lock_guard<std::mutex> hold(mutex_);
  WriteLine(std::string("end: ") + figures + ", exit code " + std::to_string(exitCode));
  CloseLog();
  // A log that failed is an error reported: the run does not end as a success.
  if (failed_log_ && exitCode == kExitDone) exitCode = kExitError;
  return exitCode;
}

void RunRecord::Stopped(int signal, std::size_t files) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char figures[64];
  std::snprintf(figures, sizeof figures, "%.1f s", seconds);
  const std::lock_guard<std::mutex> hold(mutex_);
  WriteLine("end: stopped by signal " + std::to_string(signal) + " after " + std::to_string(files) +
            " files, " + figures);
  CloseLog();
}

void RunRecord::FolderNotCreated(const std::string& path, const platform::Status& why) {
  Note("folder not created: " + path + ": " + why.text());
}

void RunRecord::FileWritten(const PlannedWrite&) {
  ++written_;
}

void RunRecord::FileFailed(const PlannedWrite&, const std::exception&) {
  ++failed_;
}

void RunRecord::SheetEnded(const std::string& sheet, std::size_t written,
                           const std::exception* error) {
  if (error == nullptr)
    Note("sheet " + sheet + ": done, " + std::to_string(written) + " files written");
  else
    Note("sheet " + sheet + ": stopped after " + std::to_string(written) +
         " files written: " + error->what());
}

void RunRecord::SheetNotLoaded(const std::string& sheet, const std::exception& error) {
  Note("sheet " + sheet + ": not loaded, nothing written: " + error.what());
}

void RunRecord::MarkerFile(const std::string& path, MarkerOutcome outcome,
                           const platform::Status& why) {
  switch (outcome) {
    case MarkerOutcome::kAbsent:
      Note("marker file " + path + ": not there");
      break;
    case MarkerOutcome::kDeleted:
      Note("marker file " + path + ": deleted");
      break;
    case MarkerOutcome::kNotDeleted:
      Note("marker file " + path + ": not deleted: " + why.text());
      break;
  }
}

void RunRecord::ErrorShown(const std::string& text, const std::string& detail) {
  Note("error: " + text + (detail.empty() ? std::string() : " (" + detail + ")"));
}

}  // namespace varnel
