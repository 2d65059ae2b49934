// The store's BMP module, held against bitmaps made independently by the tests' own encoder.
#include "store/Bmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/TestPictures.h"

namespace {

using testing_pictures::Bytes;
using testing_pictures::Little32;
using testing_pictures::MakeBitmap;

// Every field of both headers read by name, and written back to the same bytes.
TEST(BmpHeaders, ReadByNameAndWrittenBackUnchanged) {
  struct Case {
    int width, height, depth;
    std::uint32_t coloursUsed;
  };
  // A 24-bit width that needs row padding, full and partial 8-bit tables, and a 32-bit case.
  for (const Case& c :
       {Case{61, 57, 24, 0}, Case{7, 3, 8, 256}, Case{5, 2, 8, 17}, Case{3, 4, 32, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                 std::to_string(c.depth));
    // With seed 5, the resolution fields come out as 2840 and 3780.
    const Bytes file = MakeBitmap(c.width, c.height, c.depth, c.coloursUsed, 5);
    varnel::bmp::Headers h;
    ASSERT_TRUE(varnel::bmp::ReadHeaders(file, h));
    // Repeats MakeBitmap's table rule for the counts used here; 17 gives 17 entries and 256 gives
    // 256.
    const std::size_t entries = c.depth == 8 ? (c.coloursUsed == 256 ? 256 : c.coloursUsed) : 0;
    // For 5 pixels at 8 bits this is 8 bytes, and for 3 pixels at 32 bits it is 12.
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
    // Bytes 38 and 42 of the file hold the horizontal and vertical resolution.
    EXPECT_EQ(h.xPixelsPerMetre, static_cast<std::int32_t>(Little32(file, 38)));
    EXPECT_EQ(h.yPixelsPerMetre, static_cast<std::int32_t>(Little32(file, 42)));
    EXPECT_NE(h.xPixelsPerMetre, h.yPixelsPerMetre);  // the two are not taken for each other
    EXPECT_EQ(h.coloursUsed, c.depth == 8 ? c.coloursUsed : 0u);
    EXPECT_EQ(varnel::bmp::RowStride(static_cast<std::uint64_t>(c.width), c.depth), stride);
    EXPECT_EQ(varnel::bmp::ColourTableEntries(c.depth, h.coloursUsed), entries);

    // Filled with 0xEE so that any header byte WriteHeaders leaves unwritten shows up as a
    // mismatch.
    Bytes written(varnel::bmp::kHeadersSize, 0xEE);
    varnel::bmp::WriteHeaders(h, written);
    EXPECT_EQ(written, Bytes(file.begin(), file.begin() + varnel::bmp::kHeadersSize));
  }
}

TEST(BmpHeaders, RefusesWhatIsNoBmpHeader) {
  const Bytes file = MakeBitmap(4, 4, 24, 0, 1);
  varnel::bmp::Headers h;
  // Set beforehand so that refused input can be shown to leave the headers untouched.
  h.width = 99;
  // 53 bytes is one short of the two headers' 54.
  EXPECT_FALSE(varnel::bmp::ReadHeaders(Bytes(file.begin(), file.begin() + 53), h));
  Bytes notBm = file;
  // The signature becomes "BA" instead of "BM".
  notBm[1] = 'A';
  EXPECT_FALSE(varnel::bmp::ReadHeaders(notBm, h));
  EXPECT_EQ(h.width, 99);  // left alone
}

}  // namespace
