#include "export/PictureSinks.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "export/PictureFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace varnel {

namespace {

// The batch takes half of the files the sink may keep open, the close pool the other half.
std::size_t BatchFiles(std::size_t keepOpen) {
  return std::clamp<std::size_t>(keepOpen / 2, 1, FileSink::kBatchFiles);
}

// A hash of a full path as the file system matches names (ASCII letters in either case are the
// same), made without a lower-cased copy of the path (FNV-1a).
std::size_t FoldedHash(std::string_view path) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(platform::LowerAscii(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

}  // namespace

FileSink::FileSink(platform::FileSystem& files, bool repair, FilesInUse* inUse, bool keepGoing)
    : files_(files),
      repair_(repair),
      ahead_(&PrepareFile),
      closes_(
          std::max<std::size_t>(1, files.FilesToKeepOpen() - BatchFiles(files.FilesToKeepOpen()))),
      inUse_(inUse),
      keepGoing_(keepGoing),
      batchFiles_(BatchFiles(files.FilesToKeepOpen())) {}

FileSink::~FileSink() {
  Abandon();
}

WriteOutcome FileSink::Done(const PlannedWrite& write, WriteOutcome outcome) {
  if (pending_.empty()) return outcome;
  pending_.push_back({{write, outcome, nullptr}, kNotStaged});
  return WriteOutcome::kPending;
}

bool FileSink::Land() {
  if (batch_.empty()) return true;
  const std::vector<platform::Status> flushed = FlushReplacements(files_, batch_);
  bool stopped = false;
  std::size_t stoppedAt = pending_.size();
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& pending = pending_[i];
    if (pending.staged == kNotStaged) continue;
    Replacement& replacement = batch_[pending.staged];
    const platform::Status& flush = flushed[pending.staged];
    pending.staged = kNotStaged;
    if (stopped) {
      DropReplacement(files_, replacement);
      continue;
    }
    try {
      if (PlaceReplacement(files_, replacement, flush, inUse_) == Placed::kAtRestart)
        pending.landed.outcome = WriteOutcome::kAtRestart;
    } catch (...) {
      pending.landed.error = std::current_exception();
      // A run that stops at its first failure writes nothing after it.
      if (!keepGoing_) {
        stopped = true;
        stoppedAt = i + 1;
      }
    }
  }
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(stoppedAt), pending_.end());
  batch_.clear();
  batchBytes_ = 0;
  batchOpen_ = 0;
  batchPaths_.clear();
  return !stopped;
}

std::vector<LandedWrite> FileSink::Landed() {
  std::vector<LandedWrite> landed;
  while (!pending_.empty() && pending_.front().staged == kNotStaged) {
    landed.push_back(std::move(pending_.front().landed));
    pending_.pop_front();
  }
  return landed;
}

void FileSink::Abandon() {
  for (Replacement& replacement : batch_) DropReplacement(files_, replacement);
  std::erase_if(pending_, [](const Pending& pending) { return pending.staged != kNotStaged; });
  batch_.clear();
  batchBytes_ = 0;
  batchOpen_ = 0;
  batchPaths_.clear();
}

WriteOutcome FileSink::Write(const PlannedWrite& write, const forms::TGraphic& graphic) {
  // Paths are told apart by the hash of their full path: one that merely shares a hash with
  // another waits for that close, or lands the batch, too, which is only slower.
  const std::string full = files_.FullPath(write.path);
  const std::size_t key = FoldedHash(full);
  // A full batch lands before the next file is written; so does a batch that replaces this
  // path already, so that the path is looked at and written after that file is in place.
  if (batchOpen_ >= batchFiles_ || batchBytes_ >= kBatchBytes || batchPaths_.contains(key))
    if (!Land()) return WriteOutcome::kNotMade;
  // A file still being closed is finished before its path is looked at or written again,
  // however the run spells that path (separators, case).
  if (handedPaths_.contains(key)) Collect(true);
  const PrepareAhead::Taken taken = ahead_.Take(graphic, write.path);
  const std::span<const std::uint8_t> prepared =
      taken.file ? taken.file->Bytes() : std::span<const std::uint8_t>();
  std::unique_ptr<platform::File> open;
  // A file an earlier run kept for the next restart gets these bytes too: the restart then
  // puts in place what this run put there.
  const auto keepWaitingFileInStep = [&] {
    if (inUse_ != nullptr && WaitsForRestart(platform::LowerAscii(full)))
      (void)WriteGraphic(files_, graphic, RestartPathOf(write.path), FileOf(graphic, prepared));
  };
  Placed placed = Placed::kInPlace;
  if (repair_) {
    // A verdict read ahead holds unless the run itself changed the path since the run began.
    PrepareAhead::Verdict verdict = taken.verdict;
    if (verdict != PrepareAhead::Verdict::kUnknown && ChangedBefore(key))
      verdict = PrepareAhead::Verdict::kUnknown;
    // Read as a file of the tree: a link, a folder or anything unreadable at the path is not
    // right, and is replaced as a plain run would replace it; nor is a file of another length,
    // which is not read.
    if (verdict == PrepareAhead::Verdict::kRight ||
        (verdict == PrepareAhead::Verdict::kUnknown &&
         files_.ReadFile(write.path, graphic.FileSize(), found_).ok() &&
         forms::HoldsFile(graphic, found_, scratch_))) {
      keepWaitingFileInStep();
      return Done(write, WriteOutcome::kAlreadyRight);
    }
    Changed(key);
  }
  Replacement replacement;
  try {
    placed =
        WriteGraphic(files_, graphic, write.path, repair_ ? FileOf(graphic, prepared) : prepared,
                     &open, inUse_, &replacement);
  } catch (...) {
    // The batch's files come before this one: they land first, and a failure among them is
    // the one that stops the run, which would not have come to this write.
    if (!Land()) return WriteOutcome::kNotMade;
    throw;
  }
  if (placed == Placed::kStaged) {
    // Where the file system can flush it closed, through the batch's first file, it is closed
    // now: the batch is then bounded by the disk space it holds, not by open files.
    if (!batch_.empty() && batch_.front().file &&
        replacement.file->FlushableClosedWith(*batch_.front().file)) {
      replacement.closed = replacement.file->Close();
      replacement.file.reset();
    } else {
      ++batchOpen_;
    }
    const std::size_t size = graphic.FileSize();
    pending_.push_back({{write, WriteOutcome::kWritten, nullptr}, batch_.size()});
    batch_.push_back(std::move(replacement));
    batchBytes_ += size;
    batchPaths_.insert(key);
    keepWaitingFileInStep();
    return WriteOutcome::kPending;
  }
  // A file made new lands the batch before it is told: a failure there stops the run before
  // this file, which is deleted again.
  if (open && !batch_.empty() && !Land()) {
    (void)open->Close();
    open.reset();
    (void)files_.DeleteFile(write.path);
    return WriteOutcome::kNotMade;
  }
  if (placed == Placed::kAtRestart) return Done(write, WriteOutcome::kAtRestart);
  if (open) {
    // Tickets follow one another, so the write of ticket t is handed_[t - firstTicket_].
    (void)closes_.Close(std::move(open));
    // The slots of writes collected earlier are assigned again, their strings' memory used
    // again rather than allocated for every file.
    if (handedCount_ < handed_.size())
      handed_[handedCount_] = write;
    else
      handed_.push_back(write);
    ++handedCount_;
    handedPaths_.insert(key);
  }
  keepWaitingFileInStep();
  return Done(write, WriteOutcome::kWritten);
}

void FileSink::Coming(const std::vector<ComingWrite>& writes) {
  if (writes.empty()) {
    ahead_.Stop();
    return;
  }
  if (repair_ && !readersAsked_) {
    readersAsked_ = true;
    writerReader_ = files_.OpenReader();
    for (std::size_t lane = 1; writerReader_ != nullptr && lane <= kReadersAhead; ++lane) {
      std::unique_ptr<platform::FileSystem> reader = files_.OpenReader();
      if (reader == nullptr) break;
      lanes_.push_back({std::move(reader), {}, {}});
    }
  }
  if (!lanes_.empty())
    ahead_.Start(
        writes,
        [this](const ComingWrite& write, std::size_t lane) { return CheckAhead(write, lane); },
        lanes_.size());
  else
    ahead_.Start(writes);
}

PrepareAhead::Verdict FileSink::CheckAhead(const ComingWrite& write, std::size_t lane) {
  // Each thread reads through a reader of its own: the run's file system would look the name
  // up in its folder listings first, which a reader needs only when the name as spelled is
  // not there.
  // The writer's lane (0) reads into the buffers its own reads at a write use. The check runs
  // only where every lane has its reader.
  const bool onWriter = lane == PrepareAhead::kWriterLane;
  platform::FileSystem& reader = onWriter ? *writerReader_ : *lanes_[lane - 1].reader;
  std::vector<std::uint8_t>& found = onWriter ? found_ : lanes_[lane - 1].found;
  std::vector<std::uint8_t>& scratch = onWriter ? scratch_ : lanes_[lane - 1].scratch;
  // A file longer than the one the write makes is not read: its length alone says it is not
  // right.
  const platform::Status read = reader.ReadFile(write.path, write.graphic.FileSize(), found);
  if (read.ok())
    return forms::HoldsFile(write.graphic, found, scratch) ? PrepareAhead::Verdict::kRight
                                                           : PrepareAhead::Verdict::kWrong;
  // Nothing there, or a file too long, is plainly not right. Any other failure of the reader
  // (a link, a folder, something it may not read, a fault) is left to the writer, which reads
  // that path again itself and acts on what it finds, as it would without a reader.
  if (read.code() == platform::SysError::kFileNotFound ||
      read.code() == platform::SysError::kPathNotFound ||
      read.code() == platform::SysError::kFileTooLarge)
    return PrepareAhead::Verdict::kWrong;
  return PrepareAhead::Verdict::kUnknown;
}

void FileSink::Changed(std::size_t key) {
  changed_.insert(key);
}

bool FileSink::ChangedBefore(std::size_t key) const {
  return changed_.contains(key);
}

bool FileSink::WaitsForRestart(const std::string& folded) {
  const std::size_t cut = folded.find_last_of('\\');
  if (cut == std::string::npos) return false;
  const std::string folder = folded.substr(0, cut);
  auto it = waiting_.find(folder);
  if (it == waiting_.end()) {
    std::unordered_set<std::string> names;
    std::vector<std::string> listed;
    if (files_.ListDirectory(folder, listed).ok())
      for (const std::string& name : listed)
        if (IsRestartName(name)) names.insert(platform::LowerAscii(name));
    it = waiting_.emplace(folder, std::move(names)).first;
  }
  if (it->second.empty()) return false;
  const std::string restart = RestartPathOf(folded);
  return it->second.contains(restart.substr(restart.find_last_of('\\') + 1));
}

void FileSink::Collect(bool wait) {
  for (ClosePool::Failed& failed : closes_.TakeFailures(wait)) {
    PlannedWrite& write = handed_[failed.ticket - firstTicket_];
    // The system could not keep what was written: the file goes, so that it is not taken for
    // a good one and the next run writes it.
    if (repair_) Changed(FoldedHash(files_.FullPath(write.path)));
    platform::Status removed = files_.DeleteFile(write.path);
    failed_.push_back({write, std::move(failed.status), std::move(removed)});
  }
  if (wait) {
    firstTicket_ += handedCount_;
    handedCount_ = 0;
    handedPaths_.clear();
  }
}

std::vector<FailedClose> FileSink::Settle(bool wait) {
  if (wait) (void)Land();
  if (handedCount_ != 0) Collect(wait);
  std::vector<FailedClose> failed;
  failed.swap(failed_);
  return failed;
}

}  // namespace varnel
