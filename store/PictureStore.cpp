/*
 * Parses a picture store's bytes into components, properties and pictures, checking every field
 * before the result can be used. Load checks the header and checksum and bounds every table. It
 * then reads properties and pictures, then the components, which take spans into those two
 * vectors. Last comes the name index that Find searches by binary search. A local Reader does the
 * bounds-checked access and raises every damage error with the store's name.
 */
#include "store/PictureStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "platform/Text.h"
#include "store/FileDigest.h"
#include "store/PackedRows.h"
#include "store/PictureCheck.h"
#include "store/StoreFormat.h"

namespace varnel {

// The digest is the last field of a picture record, so the digest span taken at load stays inside
// the record.
static_assert(store::kPictureDigest + forms::kFileDigestSize == store::kPictureRecord);

namespace {

using store::ReadU32;

// Reads the store's records with every range checked against its length.
class Reader {
 public:
  // Reader keeps a reference to the name, so it must not outlive the string it was given; Load
  // passes the store's own name.
  Reader(std::span<const std::uint8_t> bytes, const std::string& name)
      : bytes_(bytes), name_(name) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw forms::Exception("Stored layout " + name_ + " is damaged: " + what);
  }

  // There is no range check here. Callers read only header fields after the header-size check, or
  // entries of tables that CheckTable has bounded.
  std::uint32_t U32(std::size_t at) const { return ReadU32(bytes_.data() + at); }
  // The record of `Record` type at `at`, inside a checked table.
  template <typename Record>
  Record Read(std::size_t at) const {
    return Record::Read(bytes_.data() + at);
  }

  // Checks that `count` records of `size` bytes at `offset` lie inside the store.
  void CheckTable(std::uint32_t offset, std::uint64_t count, std::size_t size,
                  const char* what) const {
    // The sum is computed in 64 bits because count is 64-bit. A table may not start inside the
    // header.
    if (offset < store::kHeaderSize || offset + count * size > bytes_.size())
      Fail(std::string(what) + " lies outside the store");
  }

  // The offset is relative to the start of the pool, and the sum is widened to 64 bits before it
  // is compared with the pool size.
  std::string_view String(std::uint32_t offset, std::uint32_t length, const char* what) const {
    if (static_cast<std::uint64_t>(offset) + length > stringsSize_)
      Fail(std::string(what) + " lies outside the string pool");
    return {reinterpret_cast<const char*>(bytes_.data()) + stringsOffset_ + offset, length};
  }

  std::uint32_t stringsOffset_ = 0;
  std::uint32_t stringsSize_ = 0;

 private:
  std::span<const std::uint8_t> bytes_;
  const std::string& name_;
};

}  // namespace

// Bytes are compared after ASCII lowering, and then a shorter name sorts first. For example, "abc"
// against "ABd" gives -1 at the third byte, and "ab" against "ABC" gives -1 by length.
int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(platform::LowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(platform::LowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

PictureStore PictureStore::Load(std::span<const std::uint8_t> bytes, std::string name,
                                ReferenceRows referenceRows) {
  PictureStore s;
  s.name_ = std::move(name);
  s.bytes_ = bytes;
  Reader r(bytes, s.name_);

  // The length is checked first so that every header field read after it lies within the bytes.
  if (bytes.size() < store::kHeaderSize) r.Fail("shorter than its header");
  if (std::memcmp(bytes.data(), store::kMagic.data(), store::kMagic.size()) != 0)
    r.Fail("not a picture store (wrong magic)");
  if (r.U32(store::field::kVersion) != store::kStoreVersion)
    r.Fail("format version " + std::to_string(r.U32(store::field::kVersion)) + ", expected " +
           std::to_string(store::kStoreVersion));
  if (r.U32(store::field::kSize) != bytes.size())
    r.Fail("size field says " + std::to_string(r.U32(store::field::kSize)) + " bytes, found " +
           std::to_string(bytes.size()));
  if (store::Crc32(bytes.subspan(store::kChecksumStart)) != r.U32(store::field::kChecksum))
    r.Fail("checksum does not match");

  const std::uint32_t componentCount = r.U32(store::field::kComponentCount);
  const std::uint32_t propertyCount = r.U32(store::field::kPropertyCount);
  const std::uint32_t pictureCount = r.U32(store::field::kPictureCount);
  const std::uint32_t componentsAt = r.U32(store::field::kComponents);
  const std::uint32_t propertiesAt = r.U32(store::field::kProperties);
  const std::uint32_t picturesAt = r.U32(store::field::kPictures);
  const std::uint32_t indexAt = r.U32(store::field::kIndex);
  r.stringsOffset_ = r.U32(store::field::kStrings);
  r.stringsSize_ = r.U32(store::field::kStringsSize);
  const std::uint32_t dataAt = r.U32(store::field::kData);
  const std::uint32_t dataSize = r.U32(store::field::kDataSize);
  const std::uint32_t referenceAt = r.U32(store::field::kReference);
  const std::uint32_t referenceSize = r.U32(store::field::kReferenceSize);
  // Component 0 is the form, so a store without components cannot be used.
  if (componentCount == 0) r.Fail("no form component");
  r.CheckTable(componentsAt, componentCount, store::kComponentRecord, "component table");
  r.CheckTable(propertiesAt, propertyCount, store::kPropertyRecord, "property table");
  r.CheckTable(picturesAt, pictureCount, store::kPictureRecord, "picture table");
  // The name index holds one 4-byte component index per component.
  r.CheckTable(indexAt, componentCount, 4, "name index");
  r.CheckTable(r.stringsOffset_, r.stringsSize_, 1, "string pool");
  r.CheckTable(dataAt, dataSize, 1, "picture data");
  std::shared_ptr<const forms::RowDictionary> reference;
  // Reference rows are optional. With kAtLoad they are unpacked now; otherwise they go through
  // Refer. Either way, a failure becomes a load error carrying the result's message.
  if (referenceSize != 0) {
    r.CheckTable(referenceAt, referenceSize, 1, "frame of the reference rows");
    const auto packed = bytes.subspan(referenceAt, referenceSize);
    auto made = referenceRows == ReferenceRows::kAtLoad
                    ? forms::RowDictionary::Unpack(packed, store::kMaxReferenceBytes)
                    : forms::RowDictionary::Refer(packed, store::kMaxReferenceBytes);
    if (!made) r.Fail(made.message());
    reference = std::move(*made);
  }

  // The property and picture vectors are filled completely before the components take spans into
  // them. Moving the store keeps the vectors' buffers, so those spans stay valid after Load
  // returns.
  s.properties_.reserve(propertyCount);
  for (std::uint32_t i = 0; i < propertyCount; ++i) {
    const std::size_t at = propertiesAt + std::size_t{i} * store::kPropertyRecord;
    const auto record = r.Read<store::PropertyRecord>(at);
    const std::string_view key = r.String(record.keyAt, record.keyLength, "a property key");
    const std::string_view value = r.String(record.valueAt, record.valueLength, "a property value");
    if (key.empty()) r.Fail("property " + std::to_string(i) + " has no key");
    s.properties_.push_back({key, value});
  }

  s.pictures_.reserve(pictureCount);
  for (std::uint32_t i = 0; i < pictureCount; ++i) {
    const std::size_t at = picturesAt + std::size_t{i} * store::kPictureRecord;
    const auto record = r.Read<store::PictureRecord>(at);
    StoredPicture p;
    p.component = record.component;
    const std::uint32_t slot = record.slot;
    const std::uint32_t encoding = record.encoding;
    const std::uint32_t width = record.width, height = record.height, depth = record.depth;
    p.offset = record.offset;
    const std::uint32_t length = record.length;
    const std::uint32_t packedLength = record.packedLength, rowBytes = record.unpackedLength;
    const std::string which = "picture " + std::to_string(i);
    // The slot indexes kSlotNames, so every stored slot view is one of those names.
    if (slot >= store::kSlotNames.size()) r.Fail(which + " has an unknown slot");
    p.slot = store::kSlotNames[slot];
    // A picture's file bytes, followed by its packed rows, must both lie within the data area; the
    // end is summed in 64 bits.
    if (p.offset < dataAt || static_cast<std::uint64_t>(p.offset) + length + packedLength >
                                 static_cast<std::uint64_t>(dataAt) + dataSize)
      r.Fail(which + " lies outside the picture data");
    const auto data = bytes.subspan(p.offset, length);
    std::string reason;
    // The packed-row fields are checked before the bytes are parsed: packed rows only for bitmaps,
    // a row size from 1 to kMaxRowBytes, and no row size without packed rows. rowBytes is then 0
    // for an unpacked bitmap, so one CheckBitmap call covers both kinds.
    if (packedLength != 0 && encoding != store::kEncodingBitmap)
      reason = "only bitmaps have packed rows";
    else if (packedLength != 0 && (rowBytes == 0 || rowBytes > store::kMaxRowBytes))
      reason = "its packed rows state " + std::to_string(rowBytes) + " bytes";
    else if (packedLength == 0 && rowBytes != 0)
      reason = "unpacked rows without packed ones";
    else if (encoding == store::kEncodingBitmap)
      reason = CheckBitmap(data, p.graphic, nullptr, rowBytes);
    else if (encoding == store::kEncodingJpeg)
      reason = CheckJpeg(data, p.graphic);
    else
      reason = "unknown encoding";
    if (!reason.empty()) r.Fail(which + ": " + reason);
    // Packed rows sit right after the file bytes. Every packed graphic shares the store's one
    // reference dictionary, which is null when the store has none.
    if (packedLength != 0) {
      p.graphic.packedRows = bytes.subspan(std::size_t{p.offset} + length, packedLength);
      p.graphic.rowBytes = rowBytes;
      p.graphic.dictionary = reference;
      if (const std::string frame = forms::CheckFrame(p.graphic.packedRows, rowBytes);
          !frame.empty())
        r.Fail(which + ": " + frame);
    }
    // Every loaded picture gets a digest of kFileDigestSize bytes, so HoldsFile compares stored
    // pictures by length and digest and does not unpack them to do so.
    p.graphic.digest = bytes.subspan(at + store::kPictureDigest, forms::kFileDigestSize);
    // The record's width, height and depth must match what the bytes themselves give.
    if (static_cast<std::uint32_t>(p.graphic.width) != width ||
        static_cast<std::uint32_t>(p.graphic.height) != height ||
        static_cast<std::uint32_t>(p.graphic.depth) != depth)
      r.Fail(which + " is " + std::to_string(p.graphic.width) + "x" +
             std::to_string(p.graphic.height) + " but its record says " + std::to_string(width) +
             "x" + std::to_string(height));
    s.pictures_.push_back(p);
  }

  s.components_.reserve(componentCount);
  // The components' ranges must tile the two tables in order with no gaps. For example, if
  // component 0 holds 2 properties, component 1's properties must start at 2.
  std::uint64_t nextProperty = 0, nextPicture = 0;
  for (std::uint32_t i = 0; i < componentCount; ++i) {
    const std::size_t at = componentsAt + std::size_t{i} * store::kComponentRecord;
    const std::string which = "component " + std::to_string(i);
    const auto record = r.Read<store::ComponentRecord>(at);
    StoredComponent c;
    c.name = r.String(record.nameAt, record.nameLength, "a component name");
    c.className = r.String(record.classAt, record.classLength, "a class name");
    if (c.name.empty() || c.className.empty()) r.Fail(which + " has no name or class");
    const std::uint32_t parent = record.parent;
    // Only component 0 may lack a parent, and every other parent comes earlier, so walking the
    // components in order meets each parent before its children.
    if (i == 0 ? parent != store::kNoParent : parent >= i) r.Fail(which + " has a bad parent");
    c.parent = parent == store::kNoParent ? -1 : static_cast<std::int64_t>(parent);
    const std::uint32_t firstProperty = record.firstProperty, properties = record.propertyCount;
    const std::uint32_t firstPicture = record.firstPicture, pictures = record.pictureCount;
    if (firstProperty != nextProperty || nextProperty + properties > propertyCount)
      r.Fail(which + " has a bad property range");
    if (firstPicture != nextPicture || nextPicture + pictures > pictureCount)
      r.Fail(which + " has a bad picture range");
    nextProperty += properties;
    nextPicture += pictures;
    c.properties =
        std::span<const StoredProperty>(s.properties_).subspan(firstProperty, properties);
    c.pictures = std::span<const StoredPicture>(s.pictures_).subspan(firstPicture, pictures);
    // Each picture in a component's range must name that component as its owner.
    for (const StoredPicture& p : c.pictures)
      if (p.component != i) r.Fail(which + " holds a picture of another component");
    s.components_.push_back(c);
  }
  if (nextProperty != propertyCount) r.Fail("properties belong to no component");
  if (nextPicture != pictureCount) r.Fail("pictures belong to no component");

  // Slots of one component in increasing order, each at most once.
  for (const StoredComponent& c : s.components_) {
    // Strictly increasing slot positions also rule out a slot used twice. Every stored slot is in
    // kSlotNames, so find locates it.
    for (std::size_t k = 1; k < c.pictures.size(); ++k) {
      const auto slotIndex = [](std::string_view slot) {
        return std::find(store::kSlotNames.begin(), store::kSlotNames.end(), slot) -
               store::kSlotNames.begin();
      };
      if (slotIndex(c.pictures[k].slot) <= slotIndex(c.pictures[k - 1].slot))
        r.Fail("component " + std::string(c.name) + " has its slots out of order");
    }
  }

  s.index_.reserve(componentCount);
  // seen rejects a repeated entry; with every entry below the count and none repeated, the index
  // is a permutation.
  std::vector<bool> seen(componentCount, false);
  for (std::uint32_t i = 0; i < componentCount; ++i) {
    const std::uint32_t entry = r.U32(indexAt + std::size_t{i} * 4);
    if (entry >= componentCount || seen[entry]) r.Fail("name index is not a permutation");
    seen[entry] = true;
    // Names must strictly increase under CompareNamesIgnoringCase. This also rules out two names
    // that differ only in case, so Find has at most one match.
    if (i > 0 && CompareNamesIgnoringCase(s.components_[s.index_.back()].name,
                                          s.components_[entry].name) >= 0)
      r.Fail("name index out of order or names repeated");
    s.index_.push_back(entry);
  }
  return s;
}

const StoredComponent* PictureStore::Find(std::string_view name) const {
  // Binary search finds the first index entry whose name is not less than `name`; it counts as a
  // match only if it also compares equal.
  auto it = std::lower_bound(index_.begin(), index_.end(), name,
                             [this](std::uint32_t entry, std::string_view wanted) {
                               return CompareNamesIgnoringCase(components_[entry].name, wanted) < 0;
                             });
  if (it == index_.end() || CompareNamesIgnoringCase(components_[*it].name, name) != 0)
    return nullptr;
  return &components_[*it];
}

const StoredPicture* PictureStore::FindPicture(std::string_view component,
                                               std::string_view slot) const {
  const StoredComponent* c = Find(component);
  if (c == nullptr) return nullptr;
  // Slots are compared without regard to ASCII case, in a linear scan over the component's
  // pictures.
  for (const StoredPicture& p : c->pictures)
    if (platform::EqualsIgnoreAsciiCase(p.slot, slot)) return &p;
  return nullptr;
}

}  // namespace varnel
