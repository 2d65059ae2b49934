/*
 * Decodes stored pictures into top-down TPixels and draws one image over another with clipping and
 * a colour key. DecodeGraphic sends bitmap graphics to DecodeBitmap and every other encoding to a
 * JPEG decoder kept in one function-local static, which SetJpegDecoder replaces; an empty decoder
 * makes JPEG decoding throw. DecodeBitmap checks the headers, sizes and every palette and row
 * offset before reading, and throws the same Exception through NotValid on any malformed input.
 */
#include "forms/Pixels.h"

#include <utility>

#include "forms/Forms.h"
#include "store/Bmp.h"

namespace forms {

namespace {

[[noreturn]] void NotValid() {
  throw Exception("Bitmap image is not valid");
}

// Little-endian reads that refuse to leave the bytes.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // The first test keeps `b.size() - at` from wrapping; with 10 bytes and at = 7, only 3 remain,
  // so it throws.
  if (at > b.size() || b.size() - at < 4) NotValid();
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

JpegDecoder& InstalledJpegDecoder() {
  static JpegDecoder decoder;
  return decoder;
}

}  // namespace

void TPixels::DrawTransparent(const TPixels& overlay, int x, int y, TPixel transparent) {
  for (int oy = 0; oy < overlay.height; ++oy) {
    // Rows that fall outside this image are skipped rather than stopping the loop, so a negative y
    // clips the overlay's top: y = -2 skips oy 0 and 1.
    const long ty = long{y} + oy;
    if (ty < 0 || ty >= height) continue;
    for (int ox = 0; ox < overlay.width; ++ox) {
      const long tx = long{x} + ox;
      if (tx < 0 || tx >= width) continue;
      const TPixel p = overlay.At(ox, oy);
      if (p != transparent) At(static_cast<int>(tx), static_cast<int>(ty)) = p;
    }
  }
}

TPixels DecodeBitmap(std::span<const std::uint8_t> bytes) {
  namespace bmp = varnel::bmp;
  bmp::Headers h;
  if (!bmp::ReadHeaders(bytes, h)) NotValid();
  // The colour table is found right after this header (at 63), so a shorter declared header is
  // refused.
  if (h.infoSize < bmp::kInfoHeaderSize) NotValid();
  const std::int32_t width = h.width;
  const std::int32_t rawHeight = h.height;
  const int depth = h.depth;
  if (h.compression != bmp::kCompressionNone || (depth != 8 && depth != 24 && depth != 32))
    NotValid();
  // Sizes past 32767 are far beyond any button and keep every product below in range.
  if (width <= 0 || width > 32767 || rawHeight == 0 || rawHeight < -32767 || rawHeight > 32767)
    NotValid();
  // A positive BMP height means rows are stored bottom-up, a negative one top-down: -5 is five
  // rows read in order.
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;

  std::vector<TPixel> palette;
  if (depth == 8) {
    const std::size_t entries = bmp::ColourTableEntries(depth, h.coloursUsed);
    const std::size_t table = bmp::kFileHeaderSize + h.infoSize;
    for (std::size_t i = 0; i < entries; ++i) {
      // U32 throws if the table runs past the bytes; the entry's top byte is dropped and alpha
      // forced to 0xFF.
      const std::uint32_t e = U32(bytes, table + bmp::kColourEntrySize * i);
      palette.push_back(0xFF000000u | (e & 0x00FFFFFFu));
    }
  }

  const auto stride = static_cast<std::size_t>(bmp::RowStride(std::uint64_t(width), depth));
  const std::size_t pixelOffset = h.pixelOffset;
  // Divides instead of multiplying stride by height, so no product can wrap: with 100 bytes left,
  // stride 12 and height 9, 100 / 12 = 8 < 9 fails.
  if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / stride < std::size_t(height))
    NotValid();
  TPixels out(width, height, 0);
  for (int row = 0; row < height; ++row) {
    const std::size_t base = pixelOffset + stride * std::size_t(row);
    // In a bottom-up file, the first stored row lands at y = height - 1.
    const int y = bottomUp ? height - 1 - row : row;
    for (int x = 0; x < width; ++x) {
      TPixel p = 0;
      if (depth == 8) {
        const std::uint8_t index = bytes[base + std::size_t(x)];
        // The file may declare fewer palette entries than an index byte can reach, so each index
        // is checked.
        if (index >= palette.size()) NotValid();
        p = palette[index];
      } else {
        // With 32 bits the fourth byte of each pixel is skipped; the result is always opaque
        // through Rgb.
        const std::size_t at = base + std::size_t(x) * (depth / 8);
        p = Rgb(bytes[at + 2], bytes[at + 1], bytes[at]);  // stored blue, green, red
      }
      out.At(x, y) = p;
    }
  }
  return out;
}

void SetJpegDecoder(JpegDecoder decoder) {
  InstalledJpegDecoder() = std::move(decoder);
}

TPixels DecodeGraphic(const TGraphic& graphic) {
  if (graphic.encoding == TPictureEncoding::kBitmap) {
    std::vector<std::uint8_t> scratch;
    // scratch stays alive until DecodeBitmap returns, since the span FileBytes gives may refer to
    // it.
    return DecodeBitmap(FileBytes(graphic, scratch));
  }
  const JpegDecoder& decoder = InstalledJpegDecoder();
  // An empty std::function tests false, which is the state SetJpegDecoder leaves after an empty
  // decoder.
  if (!decoder) throw Exception("JPEG pictures cannot be shown here");
  return decoder(graphic.bytes);
}

}  // namespace forms
