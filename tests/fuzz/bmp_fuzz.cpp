// libFuzzer target: the check of a stored bitmap. Any bytes are either refused with a reason or
// accepted as a bitmap whose parts fill them exactly, whose headers read back as written, and
// which is accepted alike with its pixel rows kept elsewhere (as a packed picture holds them);
// nothing else (the sanitizers catch every bad read).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "store/Bmp.h"
#include "store/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  forms::TGraphic graphic;
  varnel::BitmapParts parts;
  if (!varnel::CheckBitmap(bytes, graphic, &parts).empty()) return 0;

  if (graphic.encoding != forms::TPictureEncoding::kBitmap) std::abort();
  if (graphic.bytes.data() != data || graphic.bytes.size() != size) std::abort();
  if (graphic.width <= 0 || graphic.height <= 0) std::abort();
  if (parts.pixelOffset + parts.imageSize != size) std::abort();
  if (parts.pixelOffset !=
      varnel::bmp::kHeadersSize + varnel::bmp::kColourEntrySize * parts.tableEntries)
    std::abort();

  varnel::bmp::Headers headers;
  if (!varnel::bmp::ReadHeaders(bytes, headers)) std::abort();
  std::vector<std::uint8_t> written(varnel::bmp::kHeadersSize);
  varnel::bmp::WriteHeaders(headers, written);
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i] != data[i]) std::abort();

  // The same bitmap with its rows elsewhere: the part before them, and their size.
  forms::TGraphic head;
  if (!varnel::CheckBitmap(bytes.first(parts.pixelOffset), head, nullptr, parts.imageSize).empty())
    std::abort();
  if (head.width != graphic.width || head.height != graphic.height || head.depth != graphic.depth)
    std::abort();
  return 0;
}
