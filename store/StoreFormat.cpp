/*
 * Reads and writes the store's fixed-size records as arrays of 32-bit fields, with each record
 * type listing its fields in order, and forwards the checksum to forms::Crc32.
 */
#include "store/StoreFormat.h"

#include "store/PackedRows.h"

namespace varnel::store {

namespace {

// Field i of the list is read from offset 4 x i, so the order of the list is the record's byte
// layout.
template <typename Record, std::size_t N>
Record ReadFields(const std::uint8_t* at, const std::array<std::uint32_t Record::*, N>& fields) {
  Record record;
  for (std::size_t i = 0; i < N; ++i) record.*fields[i] = ReadU32(at + 4 * i);
  return record;
}

template <typename Record, std::size_t N>
void AppendFields(const Record& record, const std::array<std::uint32_t Record::*, N>& fields,
                  std::vector<std::uint8_t>& out) {
  // Each field is written low byte first, four bytes per field, in the same order that ReadFields
  // reads them.
  for (std::uint32_t Record::*field : fields)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(record.*field >> (8 * i)));
}

}  // namespace

ComponentRecord ComponentRecord::Read(const std::uint8_t* at) {
  return ReadFields(at, kComponentFields);
}
void ComponentRecord::Append(std::vector<std::uint8_t>& out) const {
  AppendFields(*this, kComponentFields, out);
}

PropertyRecord PropertyRecord::Read(const std::uint8_t* at) {
  return ReadFields(at, kPropertyFields);
}
void PropertyRecord::Append(std::vector<std::uint8_t>& out) const {
  AppendFields(*this, kPropertyFields, out);
}

PictureRecord PictureRecord::Read(const std::uint8_t* at) {
  return ReadFields(at, kPictureFields);
}
void PictureRecord::Append(std::vector<std::uint8_t>& out) const {
  AppendFields(*this, kPictureFields, out);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return forms::Crc32(bytes);
}

}  // namespace varnel::store
