// The store's BMP module and its record fields, held against bytes made independently: the
// tests' own BMP encoder, and the record layout as store/StoreFormat.h documents it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/Bmp.h"
#include "store/StoreFormat.h"
#include "tests/TestPictures.h"

namespace {

using testing_pictures::Bytes;
using testing_pictures::MakeBitmap;

std::uint32_t At32(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// Every field of both headers read by name, and written back to the same bytes.
TEST(BmpHeaders, ReadByNameAndWrittenBackUnchanged) {
  struct Case {
    int width, height, depth;
    std::uint32_t coloursUsed;
  };
  for (const Case& c :
       {Case{61, 57, 24, 0}, Case{7, 3, 8, 256}, Case{5, 2, 8, 17}, Case{3, 4, 32, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                 std::to_string(c.depth));
    const Bytes file = MakeBitmap(c.width, c.height, c.depth, c.coloursUsed, 5);
    varnel::bmp::Headers h;
    ASSERT_TRUE(varnel::bmp::ReadHeaders(file, h));
    const std::size_t entries = c.depth == 8 ? (c.coloursUsed == 256 ? 256 : c.coloursUsed) : 0;
    const std::size_t stride = (static_cast<std::size_t>(c.width) * c.depth + 31) / 32 * 4;
    EXPECT_EQ(h.fileSize, file.size());
    EXPECT_EQ(h.reserved, 0u);
    EXPECT_EQ(h.pixelOffset, 54 + 4 * entries);
    EXPECT_EQ(h.infoSize, 40u);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.depth, c.depth);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.imageSize, stride * c.height);
    EXPECT_EQ(h.xPixelsPerMetre, static_cast<std::int32_t>(At32(file, 38)));
    EXPECT_EQ(h.yPixelsPerMetre, static_cast<std::int32_t>(At32(file, 42)));
    EXPECT_NE(h.xPixelsPerMetre, h.yPixelsPerMetre);  // the two are not taken for each other
    EXPECT_EQ(h.coloursUsed, c.depth == 8 ? c.coloursUsed : 0u);
    EXPECT_EQ(varnel::bmp::RowStride(static_cast<std::uint64_t>(c.width), c.depth), stride);
    EXPECT_EQ(varnel::bmp::ColourTableEntries(c.depth, h.coloursUsed), entries);

    Bytes written(varnel::bmp::kHeadersSize, 0xEE);
    varnel::bmp::WriteHeaders(h, written);
    EXPECT_EQ(written, Bytes(file.begin(), file.begin() + varnel::bmp::kHeadersSize));
  }
}

TEST(BmpHeaders, RefusesWhatIsNoBmpHeader) {
  const Bytes file = MakeBitmap(4, 4, 24, 0, 1);
  varnel::bmp::Headers h;
  h.width = 99;
  EXPECT_FALSE(varnel::bmp::ReadHeaders(Bytes(file.begin(), file.begin() + 53), h));
  Bytes notBm = file;
  notBm[1] = 'A';
  EXPECT_FALSE(varnel::bmp::ReadHeaders(notBm, h));
  EXPECT_EQ(h.width, 99);  // left alone
}

// The records' fields lie where the format says, and read back as appended.
TEST(StoreRecords, FieldsLieWhereTheFormatSays) {
  namespace st = varnel::store;
  st::PictureRecord picture{3, 2, st::kEncodingBitmap, 81, 79, 24, 4096, 54, 900, 19512};
  Bytes bytes;
  picture.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kPictureDigest);
  const std::vector<std::uint32_t> pictureLayout = {3, 2, 1, 81, 79, 24, 4096, 54, 900, 19512};
  for (std::size_t i = 0; i < pictureLayout.size(); ++i)
    EXPECT_EQ(At32(bytes, 4 * i), pictureLayout[i]) << "picture field " << i;
  const st::PictureRecord back = st::PictureRecord::Read(bytes.data());
  EXPECT_EQ(back.offset, 4096u);
  EXPECT_EQ(back.unpackedLength, 19512u);

  st::ComponentRecord component{10, 4, 20, 8, st::kNoParent, 5, 6, 7, 2};
  bytes.clear();
  component.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kComponentRecord);
  const std::vector<std::uint32_t> componentLayout = {10, 4, 20, 8, st::kNoParent, 5, 6, 7, 2};
  for (std::size_t i = 0; i < componentLayout.size(); ++i)
    EXPECT_EQ(At32(bytes, 4 * i), componentLayout[i]) << "component field " << i;
  EXPECT_EQ(st::ComponentRecord::Read(bytes.data()).pictureCount, 2u);

  st::PropertyRecord property{1, 2, 3, 4};
  bytes.clear();
  property.Append(bytes);
  ASSERT_EQ(bytes.size(), st::kPropertyRecord);
  EXPECT_EQ(At32(bytes, 8), 3u);
  EXPECT_EQ(st::PropertyRecord::Read(bytes.data()).valueLength, 4u);
}

}  // namespace
