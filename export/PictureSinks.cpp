#include "export/PictureSinks.h"

#include <algorithm>

#include "export/PictureFile.h"
#include "platform/FileSystem.h"

namespace varnel {

namespace {

// A path as the same file is named however the run spells it: "/" and "\" alike, a doubled
// separator as one, ASCII letters without case.
std::string Folded(const std::string& path) {
  std::string folded;
  folded.reserve(path.size());
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\' && !folded.empty() && folded.back() == '\\') continue;
    folded += c;
  }
  return folded;
}

}  // namespace

FileSink::FileSink(platform::FileSystem& files, bool repair)
    : files_(files), repair_(repair), ahead_(&PrepareFile) {}

WriteOutcome FileSink::Write(const PlannedWrite& write, const forms::TGraphic& graphic) {
  // A file still being closed is finished before its path is looked at or written again.
  if (!closingPaths_.empty() && closingPaths_.contains(Folded(write.path))) Collect(true);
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
    closing_.emplace(closes_.Close(std::move(open)), write);
    closingPaths_.insert(Folded(write.path));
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
  for (ClosePool::Closed& closed : closes_.Take(wait)) {
    const auto it = closing_.find(closed.ticket);
    if (it == closing_.end()) continue;
    PlannedWrite write = std::move(it->second);
    closing_.erase(it);
    closingPaths_.erase(Folded(write.path));
    if (closed.status.ok()) continue;
    // The system could not keep what was written: the file goes, so that it is not taken for
    // a good one and the next run writes it.
    platform::Status removed = files_.DeleteFile(write.path);
    failed_.push_back({std::move(write), std::move(closed.status), std::move(removed)});
  }
}

std::vector<FailedClose> FileSink::Settle(bool wait) {
  if (!closing_.empty()) Collect(wait);
  std::vector<FailedClose> failed;
  failed.swap(failed_);
  return failed;
}

}  // namespace varnel
