// libFuzzer target: the check of a stored JPEG stream, a bounds-checked walk of its markers up to
// the frame header. Any bytes are either refused with a reason or accepted as a stream from FFD8
// to FFD9 with a pixel size; GraphicFromBytes agrees with it; nothing else (the sanitizers catch
// every bad read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/Errors.h"
#include "store/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  forms::TGraphic graphic;
  const bool accepted = varnel::CheckJpeg(bytes, graphic).empty();
  if (accepted) {
    if (graphic.encoding != forms::TPictureEncoding::kJpeg) std::abort();
    if (graphic.bytes.data() != data || graphic.bytes.size() != size) std::abort();
    if (graphic.width <= 0 || graphic.height <= 0 || graphic.depth != 0) std::abort();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[size - 2] != 0xFF ||
        data[size - 1] != 0xD9)
      std::abort();
  }
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    try {
      const forms::TGraphic read = varnel::GraphicFromBytes(bytes, "fuzz");
      if (!accepted || read.width != graphic.width || read.height != graphic.height) std::abort();
    } catch (const forms::Exception&) {
      if (accepted) std::abort();
    }
  }
  return 0;
}
