/*
 * Keeps the record of one run: a timestamped log file, a tally per sheet of planned, written,
 * already right, failed and deferred files, and a JSON report written under a temporary name and
 * moved into place. The run's events (FileWritten, SheetEnded, ErrorShown, Verified and the rest)
 * each take mutex_ and update the tallies, the first error and the lists, while WriteLine, Totals,
 * FirstError, Shown and ReportJson are called with it held. FinishLocked ends a run: it explains
 * the sheets that never ran, writes the final report, logs the summary and closes the log, turning
 * a success into kExitError when the log or report failed. Stopped ends it when a signal stops the
 * run, waiting only stopPatience_ for the lock. Free helpers escape text for JSON and for log
 * lines, and PlaceInTree tells, by spelling and by file identity, whether a path lies where the
 * run writes or deletes.
 */
#include "app/RunRecord.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>

#include "app/Options.h"
#include "export/PictureFile.h"
#include "forms/Forms.h"
#include "platform/InstanceLock.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "sheets/SheetPlans.h"

namespace varnel {

// Formats `when` as local time with its offset from UTC, as "YYYY-MM-DDThh:mm:ss+hh:mm", the stamp
// of every log line and of the report's start and end.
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
  // Both tm values go through mktime as local time, so their difference is local minus UTC: local
  // 14:30 against UTC 12:30 gives 7200 s, 120 minutes, "+02:00"; -90 minutes gives "-01:30" since
  // labs(-90) / 60 is 1 and % 60 is 30.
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
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // UTF-8 passes as it is; a byte that is not part of it becomes the replacement character.
      const std::size_t length = platform::Utf8SequenceLength(text, at);
      // A length of 0 marks a byte that starts no valid sequence; it alone is replaced and the
      // next byte is looked at afresh.
      if (length == 0) {
        out += "\\ufffd";
      } else {
        out.append(text, at, length);
        // Skips the sequence's continuation bytes; the loop's own ++at steps past the last one.
        at += length - 1;
      }
      continue;
    }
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
          out += c;
        }
    }
  }
  return out + "\"";
}

namespace {

// The text of each state as the report's "state" field shows it.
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
  // Used for the failure's reason in the report, where the detail of the forms library's own
  // exception is appended in parentheses.
  std::string reason = error.what();
  if (const auto* ours = dynamic_cast<const forms::Exception*>(&error);
      ours != nullptr && !ours->Detail().empty())
    reason += " (" + ours->Detail() + ")";
  return reason;
}

// ", N failed" and ", N at restart", each only when there are some.
std::string FailedPart(const SheetTally& tally) {
  // Empty when the sheet has neither, so the sheet lines stay short on a clean run.
  std::string part;
  if (tally.failed != 0) part += ", " + std::to_string(tally.failed) + " failed";
  if (tally.atRestart != 0) part += ", " + std::to_string(tally.atRestart) + " at restart";
  return part;
}

}  // namespace

// Makes `text` one safe log line: bytes below 0x20, DEL and bytes that start no valid UTF-8
// sequence become \xHH (a newline gives "\x0A"), so a message can never break the log's
// one-entry-per-line form; valid UTF-8 passes whole.
std::string LogLineText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = platform::Utf8SequenceLength(text, at);
    if (byte >= 0x20 && byte != 0x7f && length > 0) {
      out.append(text, at, length);
      at += length - 1;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
    out += escaped;
  }
  return out;
}

namespace {

// A full path's names below its drive ("c:") or share, and what comes before them.
struct SplitPath {
  // Empty names from doubled backslashes never enter `names`, so Join rebuilds each prefix with
  // single separators.
  std::string head;                // the drive ("c:"), or the server and share of a network path
  std::vector<std::string> names;  // "vexon7", "btn", ...
};

// "c:\vexon7\btn" gives head "c:" and names {"vexon7", "btn"}; "\\server\share\vexon7" gives head
// "\\server\share" and names {"vexon7"}, the head ending at the backslash after the share.
SplitPath Split(const std::string& full) {
  SplitPath out;
  std::size_t at = 0;
  if (full.rfind("\\\\", 0) == 0) {
    // A network path: the server and the share are its head.
    at = full.find('\\', 2);
    at = at == std::string::npos ? full.size() : full.find('\\', at + 1);
    if (at == std::string::npos) at = full.size();
  } else {
    // A drive path's head is its first two characters; `at` then stands on the backslash after
    // "c:".
    at = std::min<std::size_t>(2, full.size());
  }
  out.head = full.substr(0, at);
  while (at < full.size()) {
    const std::size_t next = std::min(full.find('\\', at + 1), full.size());
    // next > at + 1 skips the empty name between two adjacent backslashes.
    if (next > at + 1) out.names.push_back(full.substr(at + 1, next - at - 1));
    at = next;
  }
  return out;
}

// The path made of the head and the first `count` names; with 0 it is the drive or share root with
// its trailing backslash ("c:\"), since the head alone names no folder.
std::string Join(const SplitPath& path, std::size_t count) {
  std::string out = path.head;
  for (std::size_t i = 0; i < count; ++i) out += "\\" + path.names[i];
  if (count == 0) out += "\\";
  return out;
}

}  // namespace

// Returns why `path` may not hold a file of the run's own (the log, the report): inside btn, the
// root's lock file or the marker file; empty when it is none of them or the install root cannot be
// identified.
std::string PlaceInTree(platform::FileSystem& files, const InstallRoot& root,
                        const std::string& path) {
  static constexpr char kInBtn[] = "is inside the btn folder, where the pictures are written";
  static constexpr char kAtLock[] =
      "is the install root's lock file, deleted at the end of the run";
  static constexpr char kAtMarker[] = "is the marker file, deleted at the end of the run";
  // By spelling: what the run's own paths name.
  const auto full = [&](const std::string& p) { return platform::LowerAscii(files.FullPath(p)); };
  const std::string record = full(path);
  const std::string btn = full(root.Btn()) + "\\";
  // record + "\\" == btn catches the btn folder itself, which the prefix test with its trailing
  // backslash misses.
  if (record.compare(0, btn.size(), btn) == 0 || record + "\\" == btn) return kInBtn;
  if (record == full(root.Folder() + "\\" + platform::kRootLockFileName)) return kAtLock;
  if (record == full(root.MarkerFile())) return kAtMarker;

  // By identity: each folder on the record's way that exists is compared with the root, btn,
  // the folders in btn (where the pictures go) and txt, whatever spelling leads to it; the
  // names after it say where the record lies.
  platform::FileId rootId, txtId;
  if (!files.Identify(root.Folder(), rootId).ok()) return std::string();
  // btnIds starts with btn's own identity; without one, btn does not exist and no folder can be
  // found in it.
  std::vector<platform::FileId> btnIds(1);
  if (!files.Identify(root.Btn(), btnIds[0]).ok()) btnIds.clear();
  std::vector<std::string> editions;
  if (!btnIds.empty() && files.ListDirectory(root.Btn(), editions).ok())
    for (const std::string& edition : editions)
      if (platform::FileId id;
          files.Inspect(root.EditionFolder(edition)).kind == platform::PathKind::kDirectory &&
          files.Identify(root.EditionFolder(edition), id).ok())
        btnIds.push_back(id);
  const bool hasTxt = files.Identify(root.Folder() + "\\txt", txtId).ok();
  const SplitPath split = Split(files.FullPath(path));
  const auto is = [](const std::string& name, const char* word) {
    return platform::EqualsIgnoreAsciiCase(name, word);
  };
  // depth runs from 0 (the drive or share root) to names.size() (the whole path), so a link or a
  // second spelling anywhere on the way to the root, btn or txt is found by the identity it leads
  // to.
  for (std::size_t depth = 0; depth <= split.names.size(); ++depth) {
    platform::FileId id;
    // A prefix that does not exist is passed over; a deeper one cannot exist either, but the loop
    // keeps going.
    if (!files.Identify(Join(split, depth), id).ok()) continue;
    const std::span<const std::string> rest(split.names.begin() + depth, split.names.end());
    if (id == rootId) {
      if (!rest.empty() && is(rest[0], "btn")) return kInBtn;
      if (rest.size() == 1 && is(rest[0], platform::kRootLockFileName)) return kAtLock;
      if (rest.size() == 2 && is(rest[0], "txt") && is(rest[1], "pict.txt")) return kAtMarker;
    }
    // Anything below btn or an edition folder, at any depth, is inside btn.
    if (std::find(btnIds.begin(), btnIds.end(), id) != btnIds.end()) return kInBtn;
    if (hasTxt && id == txtId && rest.size() == 1 && is(rest[0], "pict.txt")) return kAtMarker;
  }
  return std::string();
}

// Refuses a `what` (a name such as "log" for the user's message) whose path PlaceInTree places in
// the tree, since the run writes or deletes there.
Result<void> CheckRecordPath(platform::FileSystem& files, const InstallRoot& root,
                             const std::string& path, const std::string& what) {
  const std::string where = PlaceInTree(files, root, path);
  if (where.empty()) return {};
  return Result<void>::Failed("The " + what + " \"" + files.FullPath(path) + "\" " + where +
                              "; give a " + what + " outside it. Nothing was installed.");
}

// When either path exists, both must, with one identity; a file that exists is never the same as
// one that does not.
bool SameFile(platform::FileSystem& files, const std::string& a, const std::string& b) {
  platform::FileId idA, idB;
  const bool hasA = files.Identify(a, idA).ok();
  const bool hasB = files.Identify(b, idB).ok();
  if (hasA || hasB) return hasA && hasB && idA == idB;
  // Neither is there yet: the same name in the same folder, however the folder is reached.
  const SplitPath splitA = Split(files.FullPath(a));
  const SplitPath splitB = Split(files.FullPath(b));
  // Neither exists: the names must match ignoring ASCII case, and the parent folders, when both
  // can be identified, must be one folder.
  if (!splitA.names.empty() && !splitB.names.empty() &&
      platform::EqualsIgnoreAsciiCase(splitA.names.back(), splitB.names.back()) &&
      files.Identify(Join(splitA, splitA.names.size() - 1), idA).ok() &&
      files.Identify(Join(splitB, splitB.names.size() - 1), idB).ok())
    return idA == idB;
  // The last resort when a parent cannot be identified: the full paths compared ignoring ASCII
  // case.
  return platform::LowerAscii(files.FullPath(a)) == platform::LowerAscii(files.FullPath(b));
}

// start_ is steady time for the run's duration, started_ the wall clock for the report's start
// stamp.
RunRecord::RunRecord(platform::FileSystem& files, std::function<void(const std::string&)> complain,
                     std::string version)
    : files_(files),
      complain_(std::move(complain)),
      version_(std::move(version)),
      start_(std::chrono::steady_clock::now()),
      started_(std::chrono::system_clock::now()) {
  // One tally per sheet of the catalogue, in its order, with its planned file count;
  // ExplainSheetsNotRun takes the first as the sheet that creates the others.
  for (const SheetPlan& plan : kSheetPlans) {
    SheetTally tally;
    tally.sheet = std::string(plan.sheet);
    tally.planned = plan.files;
    sheets_.push_back(std::move(tally));
  }
}

// Opens `path` for appending; the mutex is taken only after the open succeeded, around setting
// log_ and logPath_.
Result<void> RunRecord::OpenLog(const std::string& path) {
  std::unique_ptr<platform::File> file;
  if (platform::Status opened = files_.OpenForAppend(path, file); !opened.ok()) {
    const platform::PathKind kind = files_.Inspect(path).kind;
    // A folder or other non-file at the path is named as such rather than with the system's text.
    if (kind == platform::PathKind::kOther || kind == platform::PathKind::kDirectory)
      return Result<void>::Failed("it is not a regular file.");
    return Result<void>::Failed(opened.text());
  }
  const MutexLock hold(mutex_);
  log_ = std::move(file);
  logPath_ = files_.FullPath(path);
  return {};
}

// True when either the log or the report could not be written.
bool RunRecord::LogFailed() const {
  const MutexLock hold(mutex_);
  return logFailed_ || reportFailed_;
}

// Reached with the mutex held, from WriteLine and CloseLog; only the first failure is recorded and
// complained about, and every later line is dropped.
void RunRecord::LogWriteFailed(const platform::Status& why) {
  if (logFailed_) return;
  logFailed_ = true;
  FirstError("the log file " + logPath_ + " could not be written: " + why.text());
  if (complain_)
    complain_("The log file \"" + logPath_ + "\" could not be written: " + why.text() +
              " The installation goes on; the log is incomplete.");
}

// The caller holds the mutex. Each line is the timestamp, the process id in brackets and the
// escaped text.
void RunRecord::WriteLine(const std::string& text) {
  // After a failure no more lines: a log with holes in it would mislead.
  if (!log_ || logFailed_) return;
  const std::string line = LogTimestamp(std::chrono::system_clock::now()) + " [" +
                           std::to_string(platform::ProcessId()) + "] " + LogLineText(text) + "\n";
  if (const platform::Status written = log_->Write(line.data(), line.size()); !written.ok())
    LogWriteFailed(written);
}

// A failing close counts as a failed write: the tail of the log may not be on the disk.
void RunRecord::CloseLog() {
  if (!log_) return;
  if (const platform::Status closed = log_->Close(); !closed.ok()) LogWriteFailed(closed);
  log_.reset();
}

void RunRecord::ReportTo(const std::string& path) {
  // FullPath is asked before the lock is taken, so no file system call runs while holding it.
  std::string full = files_.FullPath(path);
  const MutexLock hold(mutex_);
  report_ = std::move(full);
}

void RunRecord::Note(const std::string& text) {
  const MutexLock hold(mutex_);
  WriteLine(text);
}

void RunRecord::Refused(const std::string& reason) {
  const MutexLock hold(mutex_);
  // Only the first refusal becomes the reason the unrun sheets give.
  if (stoppedBy_.empty()) stoppedBy_ = reason;
  // Makes ReportResult say "refused" for any exit code other than kExitAnotherInstallation.
  refused_ = true;
  FirstError(reason);
  WriteLine("refused: " + reason);
}

void RunRecord::RunRefused(const std::string& text) {
  // ErrorShown takes and releases the mutex itself, so refused_ is set under a lock of its own.
  ErrorShown(text, "");
  const MutexLock hold(mutex_);
  refused_ = true;
}

// Keeps the first error only: it becomes the report's "error" unless the run succeeded.
void RunRecord::FirstError(const std::string& text) {
  if (firstError_.empty()) firstError_ = text;
}

std::string RunRecord::Shown(const std::string& path) const {
  // spell_ is cleared by Stopped: SpelledPath asks the file system, FullPath only works on the
  // text.
  return spell_ ? files_.SpelledPath(path) : files_.FullPath(path);
}

void RunRecord::Verified(const TreeCheck& check) {
  const MutexLock hold(mutex_);
  for (const std::string& path : check.missing) WriteLine("missing: " + path);
  for (const std::string& path : check.different) WriteLine("different: " + path);
  for (const std::string& path : check.notRegular) WriteLine("not a regular file: " + path);
  for (const auto& [path, reason] : check.unreadable)
    WriteLine("cannot be read: " + path + ": " + reason);
  for (const std::string& path : check.extra) WriteLine("extra: " + path);
  // Extra files count as wrong only under --strict: 2 missing, 1 different and 3 extra without
  // strict give 3.
  const std::size_t wrong = check.missing.size() + check.different.size() +
                            check.notRegular.size() + check.unreadable.size() +
                            (check.strict ? check.extra.size() : 0);
  if (wrong != 0)
    FirstError(platform::CountOf(wrong, "file") +
               " not as installed: " + std::to_string(check.missing.size()) + " missing, " +
               std::to_string(check.different.size()) + " different, " +
               std::to_string(check.notRegular.size()) + " not a regular file, " +
               std::to_string(check.unreadable.size()) + " cannot be read" +
               (check.strict ? ", " + std::to_string(check.extra.size()) + " extra (--strict)"
                             : std::string()));
  // Having check_ set sends FinishLocked and ReportJson down their --verify branch.
  check_ = check;
}

// Found by exact name; a sheet not in the catalogue is added with planned 0, so its files never
// show as not attempted.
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
  const MutexLock hold(mutex_);
  return Totals().written;
}

std::size_t RunRecord::FilesFailed() const {
  const MutexLock hold(mutex_);
  return Totals().failed;
}

std::size_t RunRecord::FilesAtRestart() const {
  const MutexLock hold(mutex_);
  return Totals().atRestart;
}

// Adds up every sheet's counts; callers hold the mutex.
SheetTally RunRecord::Totals() const {
  SheetTally all;
  for (const SheetTally& tally : sheets_) {
    all.planned += tally.planned;
    all.written += tally.written;
    all.alreadyRight += tally.alreadyRight;
    all.failed += tally.failed;
    all.atRestart += tally.atRestart;
  }
  return all;
}

// The last log line, also handed to summaryTo_: for 10 planned, 7 written, 2 already right, 1
// failed, it reads "end: 10 planned, 7 written, 2 already right, 1 failed, ..." followed by the
// not-attempted count, the seconds and the exit code; the at-restart part appears only when
// non-zero.
std::string RunRecord::SummaryLine(int exitCode, double seconds) const {
  const SheetTally all = Totals();
  char figures[200];
  std::snprintf(
      figures, sizeof figures,
      "end: %zu planned, %zu written, %zu already right, %zu failed%s, %zu not attempted, "
      "%.1f s, exit code %d",
      all.planned, all.written, all.alreadyRight, all.failed,
      all.atRestart == 0 ? "" : (", " + std::to_string(all.atRestart) + " at restart").c_str(),
      all.NotAttempted(), seconds, exitCode);
  return figures;
}

// The public end of a run; Stopped reaches FinishLocked by another path.
int RunRecord::Finish(int exitCode) {
  const MutexLock hold(mutex_);
  return FinishLocked(exitCode);
}

// Waits at most stopPatience_ for the mutex: when another thread holds it longer, nothing at all
// is recorded for the stop.
void RunRecord::Stopped(int signal, const FinishedWrites& finished) {
  if (!mutex_.TryLockFor(stopPatience_)) return;
  const MutexLock hold(mutex_, kAdoptLock);
  // The files the stop let finish are on the disk, told or not: the untold ones are the latest.
  if (finished.count > heard_) {
    // heard_ counts the outcomes already told through FileWritten, FileAtRestart and
    // FileAlreadyRight. With heard_ 10, count 13 and five latest writes, untold is 3 and the last
    // three are counted; more untold than `latest` holds are lost.
    const std::size_t untold = std::min(finished.count - heard_, finished.latest.size());
    heard_ = finished.count;
    for (std::size_t i = finished.latest.size() - untold; i < finished.latest.size(); ++i) {
      const FinishedWrites::Write& write = finished.latest[i];
      SheetTally& tally = Tally(write.sheet);
      ++(write.outcome == WriteOutcome::kAlreadyRight ? tally.alreadyRight
         : write.outcome == WriteOutcome::kAtRestart  ? tally.atRestart
                                                      : tally.written);
    }
  }
  WriteLine("stopped by signal " + std::to_string(signal) + " after " +
            platform::CountOf(Totals().written, "file"));
  // The sheets under way (the first sheet runs the others from inside its own run) stopped
  // where they were; the sheets not yet created never ran, for the same reason.
  signalled_ = "the run was stopped by signal " + std::to_string(signal);
  FirstError(signalled_);
  // The run's own thread may be in a file system call: the paths are shown as the run names
  // them, not looked up.
  spell_ = false;
  // Only sheets still kNotRun that have an outcome are marked stopped: a done or not-loaded sheet
  // keeps its state, and one with nothing yet is left to ExplainSheetsNotRun.
  for (SheetTally& tally : sheets_) {
    if (tally.state != SheetTally::State::kNotRun ||
        tally.written + tally.alreadyRight + tally.failed == 0)
      continue;
    tally.state = SheetTally::State::kStopped;
    tally.why = signalled_;
    WriteLine("sheet " + tally.sheet + ": stopped after " +
              platform::CountOf(tally.written, "file") + " written, " +
              std::to_string(tally.alreadyRight) + " already right" + FailedPart(tally) + ", " +
              std::to_string(tally.NotAttempted()) + " not attempted: " + tally.why);
  }
  (void)FinishLocked(128 + signal);
}

// Gives each sheet still kNotRun with planned files a reason in `why`, and logs it when `log` is
// set.
void RunRecord::ExplainSheetsNotRun(bool log) {
  // The first sheet creates the others, so when it did not run to its end they were never
  // created; when no sheet ran, the run stopped before them.
  const SheetTally& first = sheets_.front();
  for (SheetTally& tally : sheets_) {
    if (tally.state != SheetTally::State::kNotRun || tally.planned == 0) continue;
    // The order of reasons: a signal, then the first sheet stopped or not loaded (for the other
    // sheets), then the first refusal or pre-sheet error, else the run ended before it.
    if (!signalled_.empty())
      tally.why = signalled_;
    else if (&tally != &first && first.state == SheetTally::State::kStopped)
      tally.why = "sheet " + first.sheet + " stopped before creating it";
    else if (&tally != &first && first.state == SheetTally::State::kNotLoaded)
      tally.why = "sheet " + first.sheet + " could not be loaded";
    else if (!stoppedBy_.empty())
      tally.why = stoppedBy_;
    else
      tally.why = "the run ended before it";
    if (log)
      WriteLine("sheet " + tally.sheet + ": not run, " + platform::CountOf(tally.planned, "file") +
                " not attempted: " + tally.why);
  }
}

// Writes `json` as the report; true on success. A failure marks reportFailed_, logs the error and
// complains through complain_ at most once.
bool RunRecord::ReportWritten(const std::string& json) {
  const platform::Status written = WriteReport(json);
  if (written.ok()) return true;
  reportFailed_ = true;
  WriteLine("error: cannot write the report " + *report_ + ": " + written.text());
  // Said once, though the end tries again after the start's report failed.
  if (complain_ && !reportComplained_)
    complain_("The report \"" + *report_ + "\" could not be written: " + written.text());
  reportComplained_ = true;
  return false;
}

// The report of a run under way: result "running", no error, no end time and a null exit code.
void RunRecord::ReportRunning() {
  const MutexLock hold(mutex_);
  if (report_) (void)ReportWritten(ReportJson(0, /*running=*/true));
}

// Writes the final report when one was asked for; a success whose report could not be written ends
// with kExitError, any other code is left as it is.
int RunRecord::ReportLocked(int exitCode, bool succeeded) {
  int code = exitCode;
  if (!report_) return code;
  // A report that failed at the start and is written now leaves no error behind.
  reportFailed_ = false;
  if (!ReportWritten(ReportJson(code)) && succeeded) code = kExitError;
  return code;
}

// Called with the mutex held, from Finish and from Stopped.
int RunRecord::FinishLocked(int exitCode) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (!installing_) {
    // Only a refused command line has a report here: everything not attempted, and why.
    ExplainSheetsNotRun(/*log=*/false);
    // Without installing_, only a refused command line or a --verify check reaches here: the
    // sheets get their reasons but the log gets one end line, with the check's counts when there
    // is a check.
    const int code = ReportLocked(exitCode, exitCode == kExitDone);
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.1f s, exit code %d", seconds, code);
    if (check_)
      WriteLine("end: " + std::to_string(check_->checked) + " checked, " +
                std::to_string(check_->right) + " as installed, " +
                std::to_string(check_->missing.size()) + " missing, " +
                std::to_string(check_->different.size()) + " different, " +
                std::to_string(check_->notRegular.size()) + " not a regular file, " +
                std::to_string(check_->unreadable.size()) + " cannot be read, " +
                std::to_string(check_->extra.size()) + " extra, " + figures);
    else
      WriteLine(std::string("end: ") + figures);
    CloseLog();
    // A failed log turns only a success into kExitError; another exit code stands.
    return logFailed_ && code == kExitDone ? kExitError : code;
  }
  // An installation: each unrun sheet is logged with its reason before the summary.
  ExplainSheetsNotRun(/*log=*/true);
  // A log or report that failed is an error reported: the run does not end as a success.
  int code = logFailed_ && exitCode == kExitDone ? kExitError : exitCode;
  // A success that left files to be put in place by the next restart says so.
  const bool succeeded = code == kExitDone;
  // `succeeded` is taken before the restart code replaces kExitDone, so the report and log rules
  // below still treat that run as a success.
  if (succeeded && Totals().atRestart > 0) code = restartExitCode_;
  // The report is written before the summary line and the log's close; a close that fails
  // afterwards still turns a success into kExitError.
  code = ReportLocked(code, succeeded);
  const std::string summary = SummaryLine(code, seconds);
  WriteLine(summary);
  if (summaryTo_) summaryTo_(summary);
  CloseLog();
  if (logFailed_ && succeeded) code = kExitError;
  return code;
}

// The report's "result": busy for another installation's code, then refused, then restart needed,
// then succeeded or failed by the exit code.
std::string RunRecord::ReportResult(int exitCode) const {
  if (exitCode == kExitAnotherInstallation) return "busy";
  if (refused_) return "refused";
  const SheetTally all = Totals();
  // Files wait for the restart, and nothing else kept the run from its end (the code is the
  // restart's: 3010, or what the command line chose).
  if (all.atRestart > 0 && all.failed == 0 && all.NotAttempted() == 0 && firstError_.empty() &&
      !logFailed_)
    return "restart needed";
  return exitCode == kExitDone ? "succeeded" : "failed";
}

// The report's "error": empty on success, else the first error, else a text for files waiting on
// the restart, else the bare exit code.
std::string RunRecord::ErrorText(int exitCode) const {
  const std::string result = ReportResult(exitCode);
  if (result == "succeeded") return std::string();
  if (!firstError_.empty()) return firstError_;
  if (result == "restart needed") {
    const std::size_t waiting = Totals().atRestart;
    return platform::CountOf(waiting, "file") + (waiting == 1 ? " is" : " are") +
           " in use by another program and replaced at the next restart";
  }
  return "the run ended with exit code " + std::to_string(exitCode);
}

namespace {

// `paths` as a JSON array on one line.
std::string JsonArray(const std::vector<std::string>& paths) {
  // ["a", "b"] for two paths, [] for none, each one quoted by JsonString.
  std::string out;
  for (const std::string& path : paths) out += (out.empty() ? "" : ", ") + JsonString(path);
  return "[" + out + "]";
}

}  // namespace

// Builds the report's JSON by hand, with the mutex held: common facts first, then either the
// --verify counts and path lists or the tallies, the failures, the files waiting on the restart
// and the written files, and last the exit code.
std::string RunRecord::ReportJson(int exitCode, bool running) const {
  // Called here only, holding the mutex as this function does.
  const auto shown = [this](const std::vector<std::string>& paths) REQUIRES(mutex_) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const std::string& path : paths) out.push_back(Shown(path));
    return out;
  };
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char duration[32];
  // The duration is seconds with one decimal, written as a JSON number.
  std::snprintf(duration, sizeof duration, "%.1f", seconds);
  // What the run is, who ran it where, and how it ended.
  std::string json =
      "{\n  \"format\": " + std::to_string(kReportFormat) +
      ",\n  \"result\": " + JsonString(running ? "running" : ReportResult(exitCode)) +
      ",\n  \"error\": " + JsonString(running ? "" : ErrorText(exitCode)) +
      ",\n  \"version\": " + JsonString(version_) +
      ",\n  \"machine\": " + JsonString(facts_.machine) +
      ",\n  \"user\": " + JsonString(facts_.user) +
      ",\n  \"program\": {\"path\": " + JsonString(facts_.programPath) +
      ", \"version\": " + JsonString(version_) + "}" +
      ",\n  \"arguments\": " + JsonArray(facts_.arguments) +
      ",\n  \"mode\": " + JsonString(facts_.mode) +
      ",\n  \"root\": " + JsonString(root_.empty() ? root_ : Shown(root_)) +
      ",\n  \"started\": " + JsonString(LogTimestamp(started_)) + ",\n  \"ended\": " +
      JsonString(running ? "" : LogTimestamp(std::chrono::system_clock::now())) +
      ",\n  \"duration\": " + duration;
  if (check_) {
    // The check of --verify: its counts, and each path that is not as installed.
    std::vector<std::string> unreadable;
    // The unreadable list carries paths only; each reason stays in the log.
    for (const auto& [path, reason] : check_->unreadable) unreadable.push_back(path);
    json += ",\n  \"checked\": " + std::to_string(check_->checked) +
            ",\n  \"right\": " + std::to_string(check_->right) +
            ",\n  \"missing\": " + std::to_string(check_->missing.size()) +
            ",\n  \"different\": " + std::to_string(check_->different.size()) +
            ",\n  \"not_regular\": " + std::to_string(check_->notRegular.size()) +
            ",\n  \"unreadable\": " + std::to_string(check_->unreadable.size()) +
            ",\n  \"extra\": " + std::to_string(check_->extra.size()) +
            ",\n  \"missing_files\": " + JsonArray(check_->missing) +
            ",\n  \"different_files\": " + JsonArray(check_->different) +
            ",\n  \"not_regular_files\": " + JsonArray(check_->notRegular) +
            ",\n  \"unreadable_files\": " + JsonArray(unreadable) +
            ",\n  \"extra_files\": " + JsonArray(check_->extra);
  } else {
    const SheetTally all = Totals();
    std::string sheets;
    for (const SheetTally& tally : sheets_) {
      if (!sheets.empty()) sheets += ",\n";
      sheets += "    {\"sheet\": " + JsonString(tally.sheet) +
                ", \"state\": " + JsonString(StateName(tally.state)) +
                ", \"planned\": " + std::to_string(tally.planned) +
                ", \"written\": " + std::to_string(tally.written) +
                ", \"already_right\": " + std::to_string(tally.alreadyRight) +
                ", \"failed\": " + std::to_string(tally.failed) +
                ", \"at_restart\": " + std::to_string(tally.atRestart) +
                ", \"not_attempted\": " + std::to_string(tally.NotAttempted());
      // `why` appears only for a sheet that has one.
      if (!tally.why.empty()) sheets += ", \"why\": " + JsonString(tally.why);
      sheets += "}";
    }
    std::string failures;
    for (const FailedFile& failure : failures_) {
      if (!failures.empty()) failures += ",\n";
      failures += "    {\"file\": " + JsonString(Shown(failure.file)) +
                  ", \"picture\": " + JsonString(failure.picture) +
                  ", \"reason\": " + JsonString(failure.reason) + "}";
    }
    json += ",\n  \"planned\": " + std::to_string(all.planned) +
            ",\n  \"written\": " + std::to_string(all.written) +
            ",\n  \"already_right\": " + std::to_string(all.alreadyRight) +
            ",\n  \"failed\": " + std::to_string(all.failed) +
            ",\n  \"at_restart\": " + std::to_string(all.atRestart) +
            ",\n  \"not_attempted\": " + std::to_string(all.NotAttempted()) +
            ",\n  \"sheets\": [\n" + sheets + "\n  ],\n  \"failures\": [" +
            (failures.empty() ? "" : "\n" + failures + "\n  ") + "]" +
            ",\n  \"at_restart_files\": " + JsonArray(shown(atRestartFiles_)) +
            ",\n  \"written_files\": " + JsonArray(shown(writtenFiles_));
  }
  // A run under way has no exit code yet.
  return json + ",\n  \"exit_code\": " + (running ? "null" : std::to_string(exitCode)) + "\n}\n";
}

// Returns the status of the whole write; the temporary file is deleted on any failure after it was
// created.
platform::Status RunRecord::WriteReport(const std::string& json) {
  // Written into a file made new beside its name, under a name nobody can guess: nothing that
  // stands there (a link to another file, a pipe) is ever opened, written through or waited on.
  // A name that is taken is tried again with another, a few times.
  constexpr int kAttempts = 8;
  std::string temporary;
  std::unique_ptr<platform::File> file;
  platform::Status created;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = *report_ + "." + platform::RandomHex(8) + ".tmp";
    created = files_.CreateFile(temporary, /*mustBeNew=*/true, file);
    // Only a name that is taken is tried again; any other error ends the loop at once, and eight
    // taken names leave `created` failed.
    if (!created.Exists()) break;
  }
  if (!created.ok()) return created;
  platform::Status written = file->Write(json.data(), json.size());
  const platform::Status closed = file->Close();
  file.reset();
  // A failed close fails the report only when the write itself succeeded, so the first error is
  // the one returned.
  if (written.ok()) written = closed;
  // Where the report's name leads is looked at again just before it is replaced: a folder of
  // the tree may have come to stand on its way since the run started.
  if (written.ok() && reportGuard_)
    if (const std::string where = PlaceInTree(files_, *reportGuard_, *report_); !where.empty())
      written = platform::Status::Error(platform::SysError::kAccessDenied, "it " + where + ".");
  // MoveReplace puts the whole report in place in one step: a reader sees the old report or the
  // new one, never half of either.
  if (written.ok()) written = files_.MoveReplace(temporary, *report_);
  if (!written.ok()) (void)files_.DeleteFile(temporary);
  return written;
}

void RunRecord::FolderNotCreated(const std::string& path, const platform::Status& why,
                                 bool needed) {
  const MutexLock hold(mutex_);
  // A folder the installation needs is logged as not created; the other is a note only.
  if (needed) {
    WriteLine("folder not created: " + Shown(path) + ": " + why.text());
    return;
  }
  // The product's own folder, which the product makes when it needs it: said as a note.
  WriteLine("note: the MySQL data folder " + Shown(path) + " was not made: " + why.text() +
            "; the installation does not need it");
}

void RunRecord::FileWritten(const PlannedWrite& write) {
  const MutexLock hold(mutex_);
  // heard_ lets Stopped tell which finished writes were already counted.
  ++heard_;
  ++Tally(write.sheet).written;
  // The list stops growing at kWrittenFilesListed; the count in the tally does not.
  if (writtenFiles_.size() < kWrittenFilesListed) writtenFiles_.push_back(write.path);
}

void RunRecord::FileFailed(const PlannedWrite& write, const std::exception& error) {
  const MutexLock hold(mutex_);
  ++Tally(write.sheet).failed;
  const std::string picture = write.sheet + " " + write.component + "." + write.slot;
  WriteLine("file failed: " + std::string(error.what()) + " (picture " + picture + ")");
  // The failure keeps the full path, the picture as "sheet component.slot" and the reason with its
  // detail for the report.
  failures_.push_back({files_.FullPath(write.path), picture, Reason(error)});
  FirstError(failures_.back().reason);
}

void RunRecord::FileCloseFailed(const PlannedWrite& write, const platform::Status& why,
                                const platform::Status& removed) {
  const MutexLock hold(mutex_);
  SheetTally& tally = Tally(write.sheet);
  // The file was first counted as written; its close failed, so it moves from written to failed.
  if (tally.written > 0) --tally.written;
  ++tally.failed;
  std::string reason = CannotCloseText(files_, write.path, why);
  reason += removed.ok() ? "; removed" : "; not removed: " + removed.text();
  const std::string picture = write.sheet + " " + write.component + "." + write.slot;
  WriteLine("file failed: " + reason + " (picture " + picture + ")");
  FirstError(reason);
  // It is not among the files written any more.
  if (const auto listed = std::find(writtenFiles_.begin(), writtenFiles_.end(), write.path);
      listed != writtenFiles_.end())
    writtenFiles_.erase(listed);
  failures_.push_back({files_.FullPath(write.path), picture, std::move(reason)});
}

void RunRecord::FileAtRestart(const PlannedWrite& write, const std::string& staged) {
  const MutexLock hold(mutex_);
  ++heard_;
  // `staged` is the new file that waits to take the place of the one in use.
  ++Tally(write.sheet).atRestart;
  const std::string file = files_.FullPath(write.path);
  WriteLine("file at restart: " + Shown(file) + " (picture " + write.sheet + " " + write.component +
            "." + write.slot + "): in use by another program; the new file waits as " +
            Shown(staged) + " and takes its place at the next restart");
  // Every deferred file is listed; unlike writtenFiles_, this list has no cap.
  atRestartFiles_.push_back(file);
}

void RunRecord::FileAlreadyRight(const PlannedWrite& write) {
  const MutexLock hold(mutex_);
  ++heard_;
  ++Tally(write.sheet).alreadyRight;
}

void RunRecord::SheetEnded(const std::string& sheet, std::size_t written,
                           const std::exception* error) {
  const MutexLock hold(mutex_);
  SheetTally& tally = Tally(sheet);
  // The sheet's own count replaces what FileWritten added up for it.
  tally.written = written;
  if (error == nullptr) {
    tally.state = SheetTally::State::kDone;
    WriteLine("sheet " + sheet + ": done, " + platform::CountOf(written, "file") + " written, " +
              std::to_string(tally.alreadyRight) + " already right" + FailedPart(tally));
    return;
  }
  // A sheet that ends with an error is stopped, with the error's text as its reason in the report.
  tally.state = SheetTally::State::kStopped;
  tally.why = error->what();
  WriteLine("sheet " + sheet + ": stopped after " + platform::CountOf(written, "file") +
            " written, " + std::to_string(tally.alreadyRight) + " already right" +
            FailedPart(tally) + ", " + std::to_string(tally.NotAttempted()) +
            " not attempted: " + error->what());
}

void RunRecord::SheetNotLoaded(const std::string& sheet, const std::exception& error) {
  const MutexLock hold(mutex_);
  SheetTally& tally = Tally(sheet);
  // Makes the other sheets not run say that this sheet could not be loaded, when it is the first.
  tally.state = SheetTally::State::kNotLoaded;
  tally.why = std::string("not loaded: ") + error.what();
  FirstError("sheet " + sheet + " " + tally.why);
  WriteLine("sheet " + sheet + ": not loaded, nothing written: " + error.what());
}

// Logs what happened to the marker file; the outcome changes no count or exit code.
void RunRecord::MarkerFile(const std::string& path, MarkerOutcome outcome,
                           const platform::Status& why) {
  const MutexLock hold(mutex_);
  switch (outcome) {
    case MarkerOutcome::kAbsent:
      WriteLine("marker file " + Shown(path) + ": not there");
      break;
    case MarkerOutcome::kDeleted:
      WriteLine("marker file " + Shown(path) + ": deleted");
      break;
    case MarkerOutcome::kNotDeleted:
      WriteLine("marker file " + Shown(path) + ": not deleted: " + why.text());
      break;
    case MarkerOutcome::kKept:
      WriteLine("marker file " + Shown(path) +
                ": kept, since not every file is in place (some failed or wait for the next "
                "restart)");
      break;
  }
}

void RunRecord::ErrorShown(const std::string& text, const std::string& detail) {
  const MutexLock hold(mutex_);
  // An error before any sheet ran stopped the run before the sheets.
  bool sheetRan = false;
  // Any sheet in a state other than kNotRun counts as having run.
  for (const SheetTally& tally : sheets_) sheetRan |= tally.state != SheetTally::State::kNotRun;
  // Only an error before every sheet, and only the first such, becomes the reason for the sheets
  // not run.
  if (!sheetRan && stoppedBy_.empty()) stoppedBy_ = text;
  const std::string line = text + (detail.empty() ? std::string() : " (" + detail + ")");
  FirstError(line);
  WriteLine("error: " + line);
}

}  // namespace varnel
