// Windows BMP headers, field by field: the 14-byte file header and the 40-byte
// BITMAPINFOHEADER. The one place the program and its tools read and write them; the checks of
// a stored bitmap (store/PictureCheck.h), the writer of a picture's file, the decoder that shows
// a picture and the art generator all go through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace varnel::bmp {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
inline constexpr std::uint32_t kCompressionNone = 0;  // BI_RGB
inline constexpr std::size_t kColourEntrySize = 4;    // blue, green, red, zero

// Where each field lies, from the start of the file.
namespace field {
inline constexpr std::size_t kFileSize = 2, kReserved = 6, kPixelOffset = 10, kInfoSize = 14,
                             kWidth = 18, kHeight = 22, kPlanes = 26, kDepth = 28,
                             kCompression = 30, kImageSize = 34, kXPixelsPerMetre = 38,
                             kYPixelsPerMetre = 42, kColoursUsed = 46, kColoursImportant = 50;
}

struct Headers {
  // The file header, after its "BM".
  std::uint32_t fileSize = 0;
  std::uint32_t reserved = 0;  // the two reserved words as one
  std::uint32_t pixelOffset = 0;
  // The info header.
  std::uint32_t infoSize = kInfoHeaderSize;
  std::int32_t width = 0;
  std::int32_t height = 0;  // positive: rows bottom-up
  std::uint16_t planes = 1;
  std::uint16_t depth = 0;  // bits per pixel
  std::uint32_t compression = kCompressionNone;
  std::uint32_t imageSize = 0;  // bytes of pixel rows
  std::int32_t xPixelsPerMetre = 0;
  std::int32_t yPixelsPerMetre = 0;
  std::uint32_t coloursUsed = 0;
  std::uint32_t coloursImportant = 0;

  bool operator==(const Headers&) const = default;
};

// Reads both headers from the start of `bytes`. False, leaving `headers` alone, when there are
// fewer than kHeadersSize bytes or they do not begin with "BM".
bool ReadHeaders(std::span<const std::uint8_t> bytes, Headers& headers);

// Writes both headers, "BM" first, into the first kHeadersSize bytes of `out`, which holds at
// least that many.
void WriteHeaders(const Headers& headers, std::span<std::uint8_t> out);

// The bytes of one row of pixels, padded to a multiple of 4.
constexpr std::uint64_t RowStride(std::uint64_t width, int depth) {
  return (width * static_cast<std::uint64_t>(depth) + 31) / 32 * 4;
}

// The colour-table entries that follow the info header: none above 8 bits per pixel; for 8 bits,
// as many as the colours-used field when that is between 1 and 255, else 256.
constexpr std::size_t ColourTableEntries(int depth, std::uint32_t coloursUsed) {
  if (depth != 8) return 0;
  return coloursUsed >= 1 && coloursUsed <= 255 ? coloursUsed : 256;
}

}  // namespace varnel::bmp
