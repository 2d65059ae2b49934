#include "export/PictureSinks.h"

#include <algorithm>

#include "export/PictureFile.h"
#include "platform/FileSystem.h"

namespace varnel {

FileSink::FileSink(platform::FileSystem& files, bool repair)
    : files_(files), repair_(repair), ahead_(&PrepareFile) {}

WriteOutcome FileSink::Write(const PlannedWrite& write, const forms::TGraphic& graphic) {
  const UnpackAhead::Prepared file = graphic.Packed() ? ahead_.Take(graphic) : nullptr;
  const std::span<const std::uint8_t> prepared =
      file ? file->Bytes() : std::span<const std::uint8_t>();
  if (repair_) {
    const std::span<const std::uint8_t> bytes = FileOf(graphic, prepared);
    // Read as a file of the tree: a link, a folder or anything unreadable at the path is not
    // right, and is replaced as a plain run would replace it.
    if (files_.ReadFile(write.path, found_).ok() &&
        std::equal(found_.begin(), found_.end(), bytes.begin(), bytes.end()))
      return WriteOutcome::kAlreadyRight;
    WriteGraphic(files_, graphic, write.path, bytes);
    return WriteOutcome::kWritten;
  }
  WriteGraphic(files_, graphic, write.path, prepared);
  return WriteOutcome::kWritten;
}

void FileSink::Coming(const std::vector<forms::TGraphic>& graphics) {
  if (graphics.empty())
    ahead_.Stop();
  else
    ahead_.Start(graphics);
}

}  // namespace varnel
