#include "app/RunRecord.h"

#include <cstdio>
#include <ctime>

#include "forms/Forms.h"
#include "platform/System.h"
#include "sheets/SheetPlans.h"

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

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;  // UTF-8 passes as it is
        }
    }
  }
  return out + "\"";
}

namespace {

const char* StateName(SheetTally::State state) {
  switch (state) {
    case SheetTally::State::kNotRun:
      return "not run";
    case SheetTally::State::kDone:
      return "done";
    case SheetTally::State::kStopped:
      return "stopped";
    case SheetTally::State::kNotLoaded:
      return "not loaded";
  }
  return "";
}

// The error's text with the detail it carries for the record.
std::string Reason(const std::exception& error) {
  std::string reason = error.what();
  if (const auto* ours = dynamic_cast<const forms::Exception*>(&error);
      ours != nullptr && !ours->Detail().empty())
    reason += " (" + ours->Detail() + ")";
  return reason;
}

}  // namespace

RunRecord::RunRecord(platform::FileSystem& files, std::string version)
    : files_(files),
      version_(std::move(version)),
      start_(std::chrono::steady_clock::now()),
      started_(std::chrono::system_clock::now()) {
  for (const SheetPlan& plan : kSheetPlans) {
    SheetTally tally;
    tally.sheet = std::string(plan.sheet);
    tally.planned = plan.files;
    sheets_.push_back(std::move(tally));
  }
}

platform::Status RunRecord::OpenLog(const std::string& path) {
  std::unique_ptr<platform::File> file;
  if (platform::Status opened = files_.OpenForAppend(path, file); !opened.ok()) return opened;
  log_ = std::move(file);
  return platform::Status();
}

void RunRecord::ReportTo(const std::string& path) {
  report_ = files_.FullPath(path);
}

void RunRecord::Note(const std::string& text) {
  if (!log_) return;
  const std::string line = LogTimestamp(std::chrono::system_clock::now()) + " [" +
                           std::to_string(platform::ProcessId()) + "] " + text + "\n";
  // A log that cannot be written any more must not stop the installation.
  (void)log_->Write(line.data(), line.size());
}

SheetTally& RunRecord::Tally(const std::string& sheet) {
  for (SheetTally& tally : sheets_)
    if (tally.sheet == sheet) return tally;
  // A sheet outside the catalogue's plan (a test's own): counted, with no planned files.
  SheetTally tally;
  tally.sheet = sheet;
  sheets_.push_back(std::move(tally));
  return sheets_.back();
}

std::size_t RunRecord::FilesWritten() const {
  std::size_t written = 0;
  for (const SheetTally& tally : sheets_) written += tally.written;
  return written;
}

std::size_t RunRecord::FilesFailed() const {
  std::size_t failed = 0;
  for (const SheetTally& tally : sheets_) failed += tally.failed;
  return failed;
}

std::string RunRecord::SummaryLine(int exitCode, double seconds) const {
  std::size_t planned = 0, written = 0, right = 0, failed = 0, notAttempted = 0;
  for (const SheetTally& tally : sheets_) {
    planned += tally.planned;
    written += tally.written;
    right += tally.alreadyRight;
    failed += tally.failed;
    notAttempted += tally.NotAttempted();
  }
  char figures[200];
  std::snprintf(figures, sizeof figures,
                "end: %zu planned, %zu written, %zu already right, %zu failed, %zu not attempted, "
                "%.1f s, exit code %d",
                planned, written, right, failed, notAttempted, seconds, exitCode);
  return figures;
}

int RunRecord::Finish(int exitCode) {
  if (!installing_) {
    char figures[64];
    std::snprintf(figures, sizeof figures, "end: %.1f s, exit code %d",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(),
                  exitCode);
    Note(figures);
    if (log_) (void)log_->Close();
    return exitCode;
  }
  // The sheets that never ran, and why: the first sheet creates the others, so when it did not
  // run to its end they were never created; when no sheet ran, the run stopped before them.
  const SheetTally& first = sheets_.front();
  for (SheetTally& tally : sheets_) {
    if (tally.state != SheetTally::State::kNotRun || tally.planned == 0) continue;
    if (&tally != &first && first.state == SheetTally::State::kStopped)
      tally.why = "sheet " + first.sheet + " stopped before creating it";
    else if (&tally != &first && first.state == SheetTally::State::kNotLoaded)
      tally.why = "sheet " + first.sheet + " could not be loaded";
    else if (!stoppedBy_.empty())
      tally.why = stoppedBy_;
    else
      tally.why = "the run ended before it";
    Note("sheet " + tally.sheet + ": not run, " + std::to_string(tally.planned) +
         " files not attempted: " + tally.why);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  int code = exitCode;
  if (report_) {
    if (const platform::Status written = WriteReport(ReportJson(exitCode)); !written.ok()) {
      std::fprintf(stderr, "Cannot write the report \"%s\": %s\n", report_->c_str(),
                   written.text().c_str());
      Note("error: cannot write the report " + *report_ + ": " + written.text());
      code = 1;
    }
  }
  Note(SummaryLine(code, seconds));
  if (log_) (void)log_->Close();
  return code;
}

std::string RunRecord::ReportJson(int exitCode) const {
  std::size_t planned = 0, written = 0, right = 0, failed = 0, notAttempted = 0;
  std::string sheets;
  for (const SheetTally& tally : sheets_) {
    planned += tally.planned;
    written += tally.written;
    right += tally.alreadyRight;
    failed += tally.failed;
    notAttempted += tally.NotAttempted();
    if (!sheets.empty()) sheets += ",\n";
    sheets += "    {\"sheet\": " + JsonString(tally.sheet) +
              ", \"state\": " + JsonString(StateName(tally.state)) +
              ", \"planned\": " + std::to_string(tally.planned) +
              ", \"written\": " + std::to_string(tally.written) +
              ", \"already_right\": " + std::to_string(tally.alreadyRight) +
              ", \"failed\": " + std::to_string(tally.failed) +
              ", \"not_attempted\": " + std::to_string(tally.NotAttempted());
    if (!tally.why.empty()) sheets += ", \"why\": " + JsonString(tally.why);
    sheets += "}";
  }
  std::string failures;
  for (const FailedFile& failure : failures_) {
    if (!failures.empty()) failures += ",\n";
    failures += "    {\"file\": " + JsonString(failure.file) +
                ", \"picture\": " + JsonString(failure.picture) +
                ", \"reason\": " + JsonString(failure.reason) + "}";
  }
  return "{\n"
         "  \"version\": " +
         JsonString(version_) + ",\n  \"root\": " + JsonString(root_) +
         ",\n  \"started\": " + JsonString(LogTimestamp(started_)) +
         ",\n  \"ended\": " + JsonString(LogTimestamp(std::chrono::system_clock::now())) +
         ",\n  \"planned\": " + std::to_string(planned) +
         ",\n  \"written\": " + std::to_string(written) +
         ",\n  \"already_right\": " + std::to_string(right) +
         ",\n  \"failed\": " + std::to_string(failed) +
         ",\n  \"not_attempted\": " + std::to_string(notAttempted) + ",\n  \"sheets\": [\n" +
         sheets + "\n  ],\n  \"failures\": [" + (failures.empty() ? "" : "\n" + failures + "\n  ") +
         "],\n  \"exit_code\": " + std::to_string(exitCode) + "\n}\n";
}

platform::Status RunRecord::WriteReport(const std::string& json) {
  // Written beside its name, then moved over it in one step.
  const std::string temporary = *report_ + "." + std::to_string(platform::ProcessId()) + ".tmp";
  std::unique_ptr<platform::File> file;
  if (platform::Status created = files_.CreateFile(temporary, /*mustBeNew=*/false, file);
      !created.ok())
    return created;
  platform::Status written = file->Write(json.data(), json.size());
  const platform::Status closed = file->Close();
  file.reset();
  if (written.ok()) written = closed;
  if (written.ok()) written = files_.MoveReplace(temporary, *report_);
  if (!written.ok()) (void)files_.DeleteFile(temporary);
  return written;
}

void RunRecord::FolderNotCreated(const std::string& path, const platform::Status& why) {
  Note("folder not created: " + path + ": " + why.text());
}

void RunRecord::FileWritten(const PlannedWrite& write) {
  ++Tally(write.sheet).written;
}

void RunRecord::FileFailed(const PlannedWrite& write, const std::exception& error) {
  ++Tally(write.sheet).failed;
  failures_.push_back({files_.FullPath(write.path),
                       write.sheet + " " + write.component + "." + write.slot, Reason(error)});
}

void RunRecord::FileAlreadyRight(const PlannedWrite& write) {
  ++Tally(write.sheet).alreadyRight;
}

void RunRecord::SheetEnded(const std::string& sheet, std::size_t written,
                           const std::exception* error) {
  SheetTally& tally = Tally(sheet);
  tally.written = written;
  if (error == nullptr) {
    tally.state = SheetTally::State::kDone;
    Note("sheet " + sheet + ": done, " + std::to_string(written) + " files written, " +
         std::to_string(tally.alreadyRight) + " already right");
    return;
  }
  tally.state = SheetTally::State::kStopped;
  tally.why = error->what();
  Note("sheet " + sheet + ": stopped after " + std::to_string(written) + " files written, " +
       std::to_string(tally.alreadyRight) + " already right, " +
       std::to_string(tally.NotAttempted()) + " not attempted: " + error->what());
}

void RunRecord::SheetNotLoaded(const std::string& sheet, const std::exception& error) {
  SheetTally& tally = Tally(sheet);
  tally.state = SheetTally::State::kNotLoaded;
  tally.why = std::string("not loaded: ") + error.what();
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
  // An error before any sheet ran stopped the run before the sheets.
  bool sheetRan = false;
  for (const SheetTally& tally : sheets_) sheetRan |= tally.state != SheetTally::State::kNotRun;
  if (!sheetRan && stoppedBy_.empty()) stoppedBy_ = text;
  Note("error: " + text + (detail.empty() ? std::string() : " (" + detail + ")"));
}

}  // namespace varnel
