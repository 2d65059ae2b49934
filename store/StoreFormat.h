// The binary form of a picture store: one per form, written by tools/pack, embedded in the
// program and read in place by PictureStore. All integers are little-endian 32-bit unsigned.
//
//   header (72 bytes)
//     0  magic "VRNLSTOR"
//     8  format version (kStoreVersion)
//    12  checksum: CRC-32 (the zlib polynomial) of every byte from offset 16 to the end
//    16  size of the whole store in bytes
//    20  component count        24  offset of the component table (36 bytes a record)
//    28  property count         32  offset of the property table  (16 bytes a record)
//    36  picture count          40  offset of the picture table   (56 bytes a record)
//    44  offset of the name index (component count entries)
//    48  offset of the string pool     52  its size
//    56  offset of the picture data    60  its size
//    64  offset of the reference rows  68  their packed size (0: none)
//   component: name (pool offset, length), class (pool offset, length), parent index
//              (kNoParent for the form, else a smaller index), first property, property count,
//              first picture, picture count. Component 0 is the form; each component's
//              properties and pictures follow those of the component before it.
//   property:  key (pool offset, length), value (pool offset, length)
//   picture:   component index, slot (kSlotNames), encoding (1 bitmap, 2 JPEG), width, height,
//              depth (bitmaps: 8, 24 or 32; JPEG: 0), offset of its bytes in the store, length,
//              packed length, unpacked length. With a packed length of 0 the bytes are the
//              whole file. Otherwise (bitmaps only) they are the file up to its pixel rows, and
//              the packed length of bytes right after them are the rows as one zstd frame that
//              states the unpacked length (at most kMaxRowBytes) and carries a content checksum,
//              packed against the reference rows when the store has them. Then 16 bytes: the
//              digest of the whole file (store/FileDigest.h). A component's pictures come in
//              increasing slot order. Pictures with identical files share their bytes.
//   reference rows: one zstd frame (stating its size, at most kMaxReferenceBytes, with a content
//              checksum) of the rows of a few of the store's own bitmaps, the first of each
//              family of look-alike faces. Unpacked once when the store loads, they are the
//              raw-content dictionary of every packed picture, so a face that repeats across
//              pictures is stored about once while each picture still unpacks on its own.
//   index:     component indices ordered by name, A to Z compared as lower case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace varnel::store {

inline constexpr std::array<char, 8> kMagic = {'V', 'R', 'N', 'L', 'S', 'T', 'O', 'R'};
inline constexpr std::uint32_t kStoreVersion = 4;
inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

inline constexpr std::size_t kHeaderSize = 72;
inline constexpr std::size_t kChecksumStart = 16;
inline constexpr std::size_t kComponentRecord = 36;
inline constexpr std::size_t kPropertyRecord = 16;
inline constexpr std::size_t kPictureRecord = 56;
inline constexpr std::size_t kPictureDigest = 40;  // within a picture record
// The largest unpacked pixel rows a store may state: far above any picture of the product, and
// low enough that unpacking a damaged record cannot exhaust memory.
inline constexpr std::size_t kMaxRowBytes = 64u << 20;
// The largest reference rows a store may state. They stay in memory while the program runs,
// one set for each store loaded, and every byte of them must lie within the frames' window.
inline constexpr std::size_t kMaxReferenceBytes = 5u << 20;

namespace field {
inline constexpr std::size_t kVersion = 8, kChecksum = 12, kSize = 16, kComponentCount = 20,
                             kComponents = 24, kPropertyCount = 28, kProperties = 32,
                             kPictureCount = 36, kPictures = 40, kIndex = 44, kStrings = 48,
                             kStringsSize = 52, kData = 56, kDataSize = 60, kReference = 64,
                             kReferenceSize = 68;
}

// The records, field by field: every field a 32-bit unsigned integer, in the order of the
// k...Fields list beside its record, which the loader (Read) and the packer (Append) share.
struct ComponentRecord {
  std::uint32_t nameAt = 0, nameLength = 0;    // in the string pool
  std::uint32_t classAt = 0, classLength = 0;  // in the string pool
  std::uint32_t parent = kNoParent;
  std::uint32_t firstProperty = 0, propertyCount = 0;
  std::uint32_t firstPicture = 0, pictureCount = 0;

  // The record whose first byte is at `at`, inside a table the caller has checked.
  static ComponentRecord Read(const std::uint8_t* at);
  void Append(std::vector<std::uint8_t>& out) const;
};
inline constexpr std::array<std::uint32_t ComponentRecord::*, 9> kComponentFields = {
    &ComponentRecord::nameAt,        &ComponentRecord::nameLength,
    &ComponentRecord::classAt,       &ComponentRecord::classLength,
    &ComponentRecord::parent,        &ComponentRecord::firstProperty,
    &ComponentRecord::propertyCount, &ComponentRecord::firstPicture,
    &ComponentRecord::pictureCount};
static_assert(kComponentFields.size() * 4 == kComponentRecord);

struct PropertyRecord {
  std::uint32_t keyAt = 0, keyLength = 0;      // in the string pool
  std::uint32_t valueAt = 0, valueLength = 0;  // in the string pool

  static PropertyRecord Read(const std::uint8_t* at);
  void Append(std::vector<std::uint8_t>& out) const;
};
inline constexpr std::array<std::uint32_t PropertyRecord::*, 4> kPropertyFields = {
    &PropertyRecord::keyAt, &PropertyRecord::keyLength, &PropertyRecord::valueAt,
    &PropertyRecord::valueLength};
static_assert(kPropertyFields.size() * 4 == kPropertyRecord);

// A picture record's fields; its file's digest follows them, at kPictureDigest.
struct PictureRecord {
  std::uint32_t component = 0;
  std::uint32_t slot = 0;      // index into kSlotNames
  std::uint32_t encoding = 0;  // kEncodingBitmap or kEncodingJpeg
  std::uint32_t width = 0, height = 0;
  std::uint32_t depth = 0;   // bitmaps: 8, 24 or 32; JPEG: 0
  std::uint32_t offset = 0;  // of its bytes in the store
  std::uint32_t length = 0;
  std::uint32_t packedLength = 0;    // of the packed rows after its bytes; 0: none
  std::uint32_t unpackedLength = 0;  // of those rows once unpacked

  static PictureRecord Read(const std::uint8_t* at);
  void Append(std::vector<std::uint8_t>& out) const;
};
inline constexpr std::array<std::uint32_t PictureRecord::*, 10> kPictureFields = {
    &PictureRecord::component,     &PictureRecord::slot,   &PictureRecord::encoding,
    &PictureRecord::width,         &PictureRecord::height, &PictureRecord::depth,
    &PictureRecord::offset,        &PictureRecord::length, &PictureRecord::packedLength,
    &PictureRecord::unpackedLength};
static_assert(kPictureFields.size() * 4 == kPictureDigest);

inline constexpr std::uint32_t kEncodingBitmap = 1;
inline constexpr std::uint32_t kEncodingJpeg = 2;

// Picture slots in their stored order, which is also the order in which they are bound.
inline constexpr std::array<std::string_view, 4> kSlotNames = {"Picture", "Picture1", "Picture2",
                                                               "Picture3"};

inline std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint16_t ReadU16Big(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320, inverted in and out).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace varnel::store
