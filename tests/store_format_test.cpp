// The store's record fields, held against the record layout as store/StoreFormat.h documents
// it, read back by hand.
#include "store/StoreFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/TestPictures.h"

namespace {

using testing_pictures::Bytes;
using testing_pictures::Little32;

// The records' fields lie where the format says, and read back as appended.
TEST(StoreRecords, FieldsLieWhereTheFormatSays) {
  namespace st = varnel::store;
  // Ten fields in record order; pictureLayout expects kEncodingBitmap to be stored as 1.
  st::PictureRecord picture{3, 2, st::kEncodingBitmap, 81, 79, 24, 4096, 54, 900, 19512};
  Bytes bytes;
  picture.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kPictureDigest);
  // Each field is read as a 32-bit little-endian value at byte 4*i; for example, field 6 (4096)
  // lies at byte 24.
  const std::vector<std::uint32_t> pictureLayout = {3, 2, 1, 81, 79, 24, 4096, 54, 900, 19512};
  for (std::size_t i = 0; i < pictureLayout.size(); ++i)
    EXPECT_EQ(Little32(bytes, 4 * i), pictureLayout[i]) << "picture field " << i;
  // Read parses from a raw pointer. Its offset and unpackedLength, the seventh and last fields,
  // must match what Append wrote.
  const st::PictureRecord back = st::PictureRecord::Read(bytes.data());
  EXPECT_EQ(back.offset, 4096u);
  EXPECT_EQ(back.unpackedLength, 19512u);

  // Nine fields; kNoParent stands in the fifth, and its stored value is checked like any other.
  st::ComponentRecord component{10, 4, 20, 8, st::kNoParent, 5, 6, 7, 2};
  bytes.clear();
  component.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kComponentRecord);
  const std::vector<std::uint32_t> componentLayout = {10, 4, 20, 8, st::kNoParent, 5, 6, 7, 2};
  for (std::size_t i = 0; i < componentLayout.size(); ++i)
    EXPECT_EQ(Little32(bytes, 4 * i), componentLayout[i]) << "component field " << i;
  EXPECT_EQ(st::ComponentRecord::Read(bytes.data()).pictureCount, 2u);

  st::PropertyRecord property{1, 2, 3, 4};
  bytes.clear();
  property.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kPropertyRecord);
  // Byte 8 is the third field, 3; Read must then give valueLength back from the fourth.
  EXPECT_EQ(Little32(bytes, 8), 3u);
  EXPECT_EQ(st::PropertyRecord::Read(bytes.data()).valueLength, 4u);
}

}  // namespace
