#include "export/PictureSinks.h"

#include <algorithm>

#include "export/PictureFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

namespace varnel {

FileSink::FileSink(platform::FileSystem& files, bool repair)
    : files_(files), repair_(repair), ahead_(&PrepareFile) {}

WriteOutcome FileSink::Write(const PlannedWrite& write, const forms::TGraphic& graphic) {
  // A file still being closed is finished before its path is looked at or written again,
  // however the run spells that path (separators, case).
  std::string folded = platform::LowerAscii(files_.FullPath(write.path));
  if (handedPaths_.contains(folded)) Collect(true);
  const UnpackAhead::Prepared file = graphic.Packed() ? ahead_.Take(graphic) : nullptr;
  const std::span<const std::uint8_t> prepared =
      file ? file->Bytes() : std::span<const std::uint8_t>();
  std::unique_ptr<platform::File> open;
  if (repair_) {
    const std::span<const std::uint8_t> bytes = FileOf(graphic, prepared);
    // Read as a file of the tree: a link, a folder or anything unreadable at the path is not
    // right, and is replaced as a plain run would replace it.
    if (files_.ReadFile(write.path, found_).ok() &&
        std::equal(found_.begin(), found_.end(), bytes.begin(), bytes.end()))
      return WriteOutcome::kAlreadyRight;
    WriteGraphic(files_, graphic, write.path, bytes, &open);
  } else {
    WriteGraphic(files_, graphic, write.path, prepared, &open);
  }
  if (open) {
    // Tickets follow one another, so the write of ticket t is handed_[t - firstTicket_].
    (void)closes_.Close(std::move(open));
    handed_.push_back(write);
    handedPaths_.insert(std::move(folded));
  }
  return WriteOutcome::kWritten;
}

void FileSink::Coming(const std::vector<forms::TGraphic>& graphics) {
  if (graphics.empty())
    ahead_.Stop();
  else
    ahead_.Start(graphics);
}

void FileSink::Collect(bool wait) {
  for (ClosePool::Failed& failed : closes_.TakeFailures(wait)) {
    PlannedWrite& write = handed_[failed.ticket - firstTicket_];
    // The system could not keep what was written: the file goes, so that it is not taken for
    // a good one and the next run writes it.
    platform::Status removed = files_.DeleteFile(write.path);
    failed_.push_back({std::move(write), std::move(failed.status), std::move(removed)});
  }
  if (wait) {
    firstTicket_ += handed_.size();
    handed_.clear();
    handedPaths_.clear();
  }
}

std::vector<FailedClose> FileSink::Settle(bool wait) {
  if (!handed_.empty()) Collect(wait);
  std::vector<FailedClose> failed;
  failed.swap(failed_);
  return failed;
}

}  // namespace varnel
