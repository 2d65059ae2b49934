/*
 * Converts the two bitmap headers between raw bytes and a Headers value. Each field is stored
 * little-endian at its offset from field. ReadHeaders checks the length and the "BM" mark before
 * it reads anything, and WriteHeaders puts the fields back at the same offsets. The fields cover
 * every byte from 2 to 53, so a read followed by a write gives back all 54 header bytes unchanged.
 */
#include "store/Bmp.h"

#include <cassert>

namespace varnel::bmp {

namespace {

// Lowest byte first: the bytes 36 00 00 00 give 0x36, which is 54.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  // The bytes are promoted to int before the shift, so b[at + 1] << 8 cannot lose its high bits
  // before the cast.
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  // Writes the low byte first, mirroring U32: 54 becomes 36 00 00 00.
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

bool ReadHeaders(std::span<const std::uint8_t> bytes, Headers& headers) {
  // Every check comes before the first assignment, so a failed read leaves `headers` exactly as it
  // was.
  if (bytes.size() < kHeadersSize || bytes[0] != 'B' || bytes[1] != 'M') return false;
  headers.fileSize = U32(bytes, field::kFileSize);
  headers.reserved = U32(bytes, field::kReserved);
  headers.pixelOffset = U32(bytes, field::kPixelOffset);
  headers.infoSize = U32(bytes, field::kInfoSize);
  // The same four bytes read as signed: FF FF FF FF gives a height of -1, not 4294967295.
  headers.width = static_cast<std::int32_t>(U32(bytes, field::kWidth));
  headers.height = static_cast<std::int32_t>(U32(bytes, field::kHeight));
  headers.planes = U16(bytes, field::kPlanes);
  headers.depth = U16(bytes, field::kDepth);
  headers.compression = U32(bytes, field::kCompression);
  headers.imageSize = U32(bytes, field::kImageSize);
  headers.xPixelsPerMetre = static_cast<std::int32_t>(U32(bytes, field::kXPixelsPerMetre));
  headers.yPixelsPerMetre = static_cast<std::int32_t>(U32(bytes, field::kYPixelsPerMetre));
  headers.coloursUsed = U32(bytes, field::kColoursUsed);
  headers.coloursImportant = U32(bytes, field::kColoursImportant);
  return true;
}

void WriteHeaders(const Headers& headers, std::span<std::uint8_t> out) {
  // The assert disappears when NDEBUG is defined, and then a short span is not checked at all.
  assert(out.size() >= kHeadersSize);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, field::kFileSize, headers.fileSize);
  Put32(out, field::kReserved, headers.reserved);
  Put32(out, field::kPixelOffset, headers.pixelOffset);
  Put32(out, field::kInfoSize, headers.infoSize);
  // The cast back to unsigned keeps the bit pattern, so a width read as -1 is written as FF FF FF
  // FF again.
  Put32(out, field::kWidth, static_cast<std::uint32_t>(headers.width));
  Put32(out, field::kHeight, static_cast<std::uint32_t>(headers.height));
  Put16(out, field::kPlanes, headers.planes);
  Put16(out, field::kDepth, headers.depth);
  Put32(out, field::kCompression, headers.compression);
  Put32(out, field::kImageSize, headers.imageSize);
  Put32(out, field::kXPixelsPerMetre, static_cast<std::uint32_t>(headers.xPixelsPerMetre));
  Put32(out, field::kYPixelsPerMetre, static_cast<std::uint32_t>(headers.yPixelsPerMetre));
  Put32(out, field::kColoursUsed, headers.coloursUsed);
  Put32(out, field::kColoursImportant, headers.coloursImportant);
}

}  // namespace varnel::bmp
