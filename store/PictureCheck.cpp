/*
 * Checks stored BMP and JPEG bytes field by field and, when they pass, fills a TGraphic that
 * points into those bytes. CheckBitmap compares every header field with the sizes it implies.
 * CheckJpeg walks the marker segments to the frame header to get the pixel size. GraphicFromBytes
 * picks one of the two by the first two bytes and turns a reason into an exception.
 */
#include "store/PictureCheck.h"

#include "base/Errors.h"
#include "store/Bmp.h"
#include "store/StoreFormat.h"

namespace varnel {

std::string CheckBitmap(std::span<const std::uint8_t> bytes, forms::TGraphic& graphic,
                        BitmapParts* parts, std::size_t rowsElsewhere) {
  if (bytes.size() < bmp::kHeadersSize) return "bitmap shorter than its headers";
  bmp::Headers h;
  if (!bmp::ReadHeaders(bytes, h)) return "bitmap does not start with BM";
  // Packed rows count toward the header's file size even though they are not in `bytes`. For
  // example, 1078 bytes here plus 4096 packed-row bytes must match a file-size field of 5174.
  const std::uint64_t fileSize = std::uint64_t{bytes.size()} + rowsElsewhere;
  if (h.fileSize != fileSize) return "bitmap file-size field disagrees with its length";
  if (h.reserved != 0) return "bitmap reserved fields are not zero";
  if (h.infoSize != bmp::kInfoHeaderSize) return "bitmap info header is not 40 bytes";
  if (h.width <= 0) return "bitmap width is not positive";
  if (h.height <= 0) return "bitmap height is not positive";
  if (h.planes != 1) return "bitmap has more than one plane";
  const int depth = h.depth;
  if (depth != 8 && depth != 24 && depth != 32) return "bitmap depth is not 8, 24 or 32";
  if (h.compression != bmp::kCompressionNone) return "bitmap is compressed";
  if (depth == 8 && h.coloursUsed > 256) return "bitmap colours-used field above 256";
  if (depth != 8 && h.coloursUsed != 0) return "bitmap without colour table counts colours";
  // Rows are padded to 4 bytes. For example, width 3 at 24 bits is 9 bytes, stored as 12, so
  // height 2 gives an image size of 24.
  const std::uint64_t imageSize = bmp::RowStride(static_cast<std::uint64_t>(h.width), depth) *
                                  static_cast<std::uint64_t>(h.height);
  if (h.imageSize != imageSize) return "bitmap image-size field disagrees with its size";
  const std::size_t entries = bmp::ColourTableEntries(depth, h.coloursUsed);
  const std::uint64_t pixelOffset = bmp::kHeadersSize + bmp::kColourEntrySize * entries;
  if (h.pixelOffset != pixelOffset) return "bitmap pixel offset disagrees with its table";
  if (pixelOffset + imageSize != fileSize) return "bitmap length disagrees with its size";
  // Together with the check above, this forces `bytes` to end exactly at pixelOffset when the rows
  // are kept elsewhere.
  if (rowsElsewhere != 0 && rowsElsewhere != imageSize)
    return "bitmap packed rows disagree with its image size";
  // The packed-row fields and the digest stay empty here; the store loader fills them in.
  graphic = forms::TGraphic{
      forms::TPictureEncoding::kBitmap, bytes, h.width, h.height, depth, {}, 0, nullptr, {}};
  if (parts != nullptr)
    *parts = BitmapParts{entries, static_cast<std::size_t>(pixelOffset),
                         static_cast<std::size_t>(imageSize)};
  return {};
}

std::string CheckJpeg(std::span<const std::uint8_t> bytes, forms::TGraphic& graphic) {
  const std::size_t n = bytes.size();
  const std::uint8_t* b = bytes.data();
  // At least 4 bytes are required so that the start and end markers cannot overlap.
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return "JPEG does not start with FFD8";
  if (b[n - 2] != 0xFF || b[n - 1] != 0xD9) return "JPEG does not end with FFD9";
  // Walk the marker segments up to the frame header. The end marker sits in the last two
  // bytes, so the walk stays in front of them.
  const std::size_t end = n - 2;
  std::size_t at = 2;
  while (true) {
    if (at >= end || b[at] != 0xFF) return "JPEG marker expected before its frame header";
    while (at < end && b[at] == 0xFF) ++at;  // fill bytes
    if (at >= end) return "JPEG ends before its frame header";
    const std::uint8_t marker = b[at++];
    // Standalone markers carry no length field, so the walk goes straight to the next marker.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // Reaching start of image, end of image, start of scan or a stuffed zero before any frame
    // header means no size can be read.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00)
      return "JPEG has no frame header";
    if (at + 2 > end) return "JPEG segment length runs past its end";
    // The length counts its own two bytes but not the marker, so at + length lands on the next
    // marker.
    const std::size_t length = store::ReadU16Big(b + at);
    if (length < 2 || at + length > end) return "JPEG segment runs past its end";
    // C4, C8 and CC lie in the C0 to CF range but are not frame headers.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8) return "JPEG frame header too short";
      // The segment holds length (2 bytes), precision (1), height (2) and width (2); a length of 8
      // or more keeps all of these inside it.
      const int height = store::ReadU16Big(b + at + 3);
      const int width = store::ReadU16Big(b + at + 5);
      if (width == 0 || height == 0) return "JPEG frame header gives no size";
      graphic = forms::TGraphic{
          forms::TPictureEncoding::kJpeg, bytes, width, height, 0, {}, 0, nullptr, {}};
      return {};
    }
    at += length;
  }
}

forms::TGraphic GraphicFromBytes(std::span<const std::uint8_t> bytes, std::string_view what) {
  forms::TGraphic graphic;
  std::string reason;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
    reason = CheckBitmap(bytes, graphic);
  else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
    reason = CheckJpeg(bytes, graphic);
  else
    reason = "neither a BMP file nor a JPEG stream";
  if (!reason.empty()) throw forms::Exception(std::string(what) + ": " + reason);
  return graphic;
}

}  // namespace varnel
