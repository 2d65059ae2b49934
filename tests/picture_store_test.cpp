/*
 * Tests the loader of a packed picture store and the graphics it hands back. Each test builds a
 * store from layout text with PackText. Some load it and check the component tree, name lookup,
 * shared art and picture headers. Others damage chosen bytes, recompute the checksum with Reseal
 * so that later checks are reached, and expect a forms::Exception with a given message. The
 * helpers read and write 32-bit fields at offsets taken from the store's header fields and record
 * sizes. Packed bitmap rows, their zstd reference rows, file digests, and every truncation or
 * single table byte change are covered too.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <functional>

#include "export/PictureFile.h"
#include "forms/Forms.h"
#include "platform/posix/PosixFileSystem.h"
#include "store/FileDigest.h"
#include "store/PackedRows.h"
#include "store/PictureStore.h"
#include "store/StoreFormat.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using testing_pictures::Bytes;
using testing_pictures::MakeBitmap;
using testing_pictures::MakeJpeg;
using testing_pictures::PackText;

// Seven components in tree order: Sheet, Panel1, ClienteAzul, fundopet, ClienteCinza, fundoselvo
// and Edit1. ClienteAzul is therefore component 2, with Panel1 (component 1) as its parent. An
// art= entry makes a picture reuse another component's art, which the load test expects to be
// stored once. ClienteAzul.Picture and Picture1 share a shape but not art, so they stay apart.
constexpr const char* kLayout = R"(object Sheet: TSheet
  Caption = 'Sheet'
  object Panel1: TPanel
    Caption = ''
    object ClienteAzul: TImageTri
      Visible = False
      Picture = bitmap 6x5 8
      Picture1 = bitmap 6x5 8 art=ClienteCinza
      Picture2 = bitmap 6x9 24
    end
    object fundopet: TImage
      Picture = jpeg 40x30 art=fundoselvo
    end
  end
  object ClienteCinza: TImageTri
    Picture1 = bitmap 6x5 8
  end
  object fundoselvo: TImage
    Picture = jpeg 40x30
  end
  object Edit1: TEdit
    Text = 'C:'
  end
end
)";

std::uint32_t U32(const Bytes& b, std::size_t at) {
  // Reads the 32-bit field at byte `at`; callers must leave four bytes from `at` inside the
  // buffer.
  return store::ReadU32(b.data() + at);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  // Writes `v` lowest byte first, so 0x01020304 lands as 04 03 02 01. There is no bounds check, so
  // `at` must leave four bytes.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Reseal(Bytes& b) {
  // Recomputes the CRC over everything from kChecksumStart to the end and stores it in the
  // checksum field. A damaged store then passes the checksum, and the loader's later checks are
  // the ones that fire.
  Set32(b, store::field::kChecksum,
        store::Crc32(std::span<const std::uint8_t>(b).subspan(store::kChecksumStart)));
}
std::size_t PictureRecord(const Bytes& b, std::size_t i) {
  // Picture records form an array starting at the offset held in the kPictures header field, each
  // kPictureRecord bytes long.
  return U32(b, store::field::kPictures) + i * store::kPictureRecord;
}
std::size_t ComponentRecord(const Bytes& b, std::size_t i) {
  // Component records are laid out the same way, from the offset in the kComponents field.
  return U32(b, store::field::kComponents) + i * store::kComponentRecord;
}
// Puts `frame` at the end of the store as its reference rows.
void AppendReference(Bytes& b, const Bytes& frame) {
  // The reference field points at the old end, where the frame is appended. Any earlier reference
  // frame stays in the bytes but is no longer pointed at.
  Set32(b, store::field::kReference, static_cast<std::uint32_t>(b.size()));
  Set32(b, store::field::kReferenceSize, static_cast<std::uint32_t>(frame.size()));
  b.insert(b.end(), frame.begin(), frame.end());
  // The size field must equal the store's length or the load is refused, so it is updated after
  // the append.
  Set32(b, store::field::kSize, static_cast<std::uint32_t>(b.size()));
}
Bytes ZstdFrame(const Bytes& content) {
  // ZSTD_compressBound gives room for any input; the buffer is then shrunk to the length
  // ZSTD_compress returns at level 1.
  Bytes frame(ZSTD_compressBound(content.size()));
  frame.resize(ZSTD_compress(frame.data(), frame.size(), content.data(), content.size(), 1));
  return frame;
}
// Where the bytes of picture `i` begin.
std::size_t PictureData(const Bytes& b, std::size_t i) {
  // The field 24 bytes into a picture record holds this position, counted from the start of the
  // store.
  return U32(b, PictureRecord(b, i) + 24);
}

// Compares store::Crc32 with zlib's crc32 seeded with 0, on lengths from zero to the whole buffer,
// including lengths either side of 8 and 16.
TEST(PictureStore, CrcIsZlibs) {
  Bytes bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 999u, 1000u}) {
    const auto expected = crc32(0L, bytes.data(), static_cast<uInt>(n));
    EXPECT_EQ(store::Crc32(std::span<const std::uint8_t>(bytes).first(n)), expected) << n;
  }
}

TEST(PictureStore, LoadsTreePropertiesAndPictures) {
  const Bytes bytes = PackText(kLayout);
  const PictureStore s = PictureStore::Load(bytes, "TSHEET");
  const auto& components = s.Components();
  // One entry per object in kLayout, with the form first and its parent -1.
  ASSERT_EQ(components.size(), 7u);
  EXPECT_EQ(components[0].name, "Sheet");
  EXPECT_EQ(components[0].className, "TSheet");
  EXPECT_EQ(components[0].parent, -1);
  ASSERT_EQ(components[0].properties.size(), 1u);
  EXPECT_EQ(components[0].properties[0].value, "Sheet");

  // Names without regard to case; absent names and slots are null.
  for (const char* name : {"clienteazul", "CLIENTEAZUL", "ClienteAzul"}) {
    // Every spelling finds the same record, so lookup ignores case. Its one property is Visible
    // because the three Picture entries are kept as pictures, not properties.
    const StoredComponent* c = s.Find(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->name, "ClienteAzul");
    EXPECT_EQ(c->className, "TImageTri");
    EXPECT_EQ(c->parent, 1);
    ASSERT_EQ(c->properties.size(), 1u);
    EXPECT_EQ(c->properties[0].key, "Visible");
  }
  // Only whole names match: a prefix such as Edit, a longer name and the empty name find nothing.
  for (const char* name : {"Edit1", "edit1", "FUNDOSELVO", "panel1", "sheet"})
    EXPECT_NE(s.Find(name), nullptr) << name;
  for (const char* name : {"ClienteAzu", "ClienteAzul1", "", "Edit"})
    EXPECT_EQ(s.Find(name), nullptr) << name;
  // Null comes back both for a slot the component has no picture in and for a component with no
  // pictures at all.
  EXPECT_EQ(s.FindPicture("clienteazul", "Picture3"), nullptr);
  EXPECT_EQ(s.FindPicture("Edit1", "Picture"), nullptr);

  // Component and slot names both ignore case; Picture2 is the 6x9 24-bit entry in kLayout.
  const StoredPicture* hover = s.FindPicture("clienteAZUL", "picture2");
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(hover->graphic.encoding, forms::TPictureEncoding::kBitmap);
  EXPECT_EQ(hover->graphic.width, 6);
  EXPECT_EQ(hover->graphic.height, 9);
  EXPECT_EQ(hover->graphic.depth, 24);
  // In place: the picture's bytes lie inside the store's bytes.
  EXPECT_EQ(hover->graphic.bytes.data(), bytes.data() + hover->offset);
  const StoredPicture* background = s.FindPicture("FundoPet", "Picture");
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->graphic.encoding, forms::TPictureEncoding::kJpeg);
  EXPECT_EQ(background->graphic.width, 40);
  EXPECT_EQ(background->graphic.height, 30);

  // The same art is stored once; different art is not.
  EXPECT_EQ(s.FindPicture("ClienteAzul", "Picture1")->offset,
            s.FindPicture("ClienteCinza", "Picture1")->offset);
  // fundopet names fundoselvo's art, so both records carry the same offset.
  EXPECT_EQ(background->offset, s.FindPicture("fundoselvo", "Picture")->offset);
  // Both are 6x5 8-bit, but Picture1 is ClienteCinza's art, so sharing follows the art, not the
  // shape.
  EXPECT_NE(s.FindPicture("ClienteAzul", "Picture")->offset,
            s.FindPicture("ClienteAzul", "Picture1")->offset);
}

// Each case copies a good store, damages it one way and expects the load to fail. The message must
// start with a prefix naming the layout passed to Load.
TEST(PictureStore, DamageIsALoadError) {
  const Bytes good = PackText(kLayout);
  // Pictures in store order: 0 ClienteAzul.Picture (8-bit), 1 .Picture1, 2 .Picture2 (24-bit),
  // 3 fundopet.Picture (JPEG), 4 ClienteCinza.Picture1, 5 fundoselvo.Picture.
  const auto jpegFrame = [](const Bytes& b) {
    // Scans picture 3 for the FF C0 marker that opens a baseline JPEG frame header and returns its
    // position, or 0 if there is none. In that header the width's low byte sits 8 bytes past the
    // marker, so 41 there reads as 41x30. Turning C0 into DA, start of scan, leaves no frame
    // header.
    for (std::size_t at = PictureData(b, 3); at + 1 < b.size(); ++at)
      if (b[at] == 0xFF && b[at + 1] == 0xC0) return at;
    return std::size_t{0};
  };
  // Record fields the cases touch: a picture record's slot at +4, encoding at +8, height at +16,
  // data offset at +24 and length at +28. A component record's name is at +0, parent at +16,
  // property range at +20 and picture range at +32.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    // Cases left unsealed expect length, magic, version or checksum messages. The rest are
    // resealed so that the CRC passes and the named check is the one reached.
    bool reseal;
    // Only part of the expected text; it must appear somewhere after the prefix.
    const char* message;
  };
  // The bitmap cases edit picture 2's standard BMP headers: a 14-byte file header, then a 40-byte
  // info header. So +2 is the file size, +14 the info header size, +18 width, +22 height, +28
  // depth, +30 compression, +34 image size and +46 colours used. Width 7 at 24 bits makes 21-byte
  // rows padded to 24, 216 bytes over 9 rows, against the 180 the field holds (18-byte rows padded
  // to 20).
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, false, "shorter than its header"},
      {"truncated header", [](Bytes& b) { b.resize(40); }, false, "shorter than its header"},
      {"truncated", [](Bytes& b) { b.pop_back(); }, false, "size field says"},
      {"longer", [](Bytes& b) { b.push_back(0); }, false, "size field says"},
      {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, false, "not a picture store (wrong magic)"},
      {"wrong version", [](Bytes& b) { Set32(b, store::field::kVersion, 2); }, false,
       "format version 2, expected 4"},
      {"flipped data byte", [](Bytes& b) { b[b.size() - 100] ^= 1; }, false,
       "checksum does not match"},
      {"flipped checksum", [](Bytes& b) { b[store::field::kChecksum] ^= 0x80; }, false,
       "checksum does not match"},
      {"component table outside", [](Bytes& b) { Set32(b, store::field::kComponents, 0x7FFFFFF0); },
       true, "component table lies outside the store"},
      {"picture count too large", [](Bytes& b) { Set32(b, store::field::kPictureCount, 1u << 30); },
       true, "picture table lies outside the store"},
      {"string pool outside",
       [](Bytes& b) { Set32(b, store::field::kStringsSize, static_cast<std::uint32_t>(b.size())); },
       true, "string pool lies outside the store"},
      {"name outside pool", [](Bytes& b) { Set32(b, ComponentRecord(b, 2), 0xFFFFFF00u); }, true,
       "a component name lies outside the string pool"},
      {"picture offset out of range",
       [](Bytes& b) { Set32(b, PictureRecord(b, 2) + 24, static_cast<std::uint32_t>(b.size())); },
       true, "picture 2 lies outside the picture data"},
      {"picture offset before the data", [](Bytes& b) { Set32(b, PictureRecord(b, 2) + 24, 0); },
       true, "picture 2 lies outside the picture data"},
      {"picture length past the end",
       [](Bytes& b) { Set32(b, PictureRecord(b, 5) + 28, 0xFFFFFFFFu); }, true,
       "picture 5 lies outside the picture data"},
      {"unknown slot", [](Bytes& b) { Set32(b, PictureRecord(b, 0) + 4, 4); }, true,
       "picture 0 has an unknown slot"},
      {"unknown encoding", [](Bytes& b) { Set32(b, PictureRecord(b, 3) + 8, 3); }, true,
       "picture 3: unknown encoding"},
      {"bitmap without BM", [](Bytes& b) { b[PictureData(b, 2) + 1] = 'X'; }, true,
       "picture 2: bitmap does not start with BM"},
      {"bitmap info header size", [](Bytes& b) { b[PictureData(b, 2) + 14] = 108; }, true,
       "picture 2: bitmap info header is not 40 bytes"},
      {"bitmap top-down",
       [](Bytes& b) { Set32(b, PictureData(b, 2) + 22, static_cast<std::uint32_t>(-9)); }, true,
       "picture 2: bitmap height is not positive"},
      {"bitmap compressed", [](Bytes& b) { b[PictureData(b, 2) + 30] = 1; }, true,
       "picture 2: bitmap is compressed"},
      {"bitmap depth 16", [](Bytes& b) { b[PictureData(b, 2) + 28] = 16; }, true,
       "picture 2: bitmap depth is not 8, 24 or 32"},
      {"bitmap file-size field", [](Bytes& b) { b[PictureData(b, 2) + 2] ^= 4; }, true,
       "picture 2: bitmap file-size field disagrees with its length"},
      {"bitmap image-size field", [](Bytes& b) { b[PictureData(b, 2) + 34] ^= 4; }, true,
       "picture 2: bitmap image-size field disagrees with its size"},
      {"bitmap width against its data", [](Bytes& b) { b[PictureData(b, 2) + 18] = 7; }, true,
       "picture 2: bitmap image-size field disagrees with its size"},
      {"8-bit table of 300 colours", [](Bytes& b) { Set32(b, PictureData(b, 0) + 46, 300); }, true,
       "picture 0: bitmap colours-used field above 256"},
      {"8-bit table shorter than stated", [](Bytes& b) { Set32(b, PictureData(b, 0) + 46, 16); },
       true, "picture 0: bitmap pixel offset disagrees with its table"},
      {"24-bit with colours", [](Bytes& b) { Set32(b, PictureData(b, 2) + 46, 2); }, true,
       "picture 2: bitmap without colour table counts colours"},
      {"record size disagrees", [](Bytes& b) { Set32(b, PictureRecord(b, 2) + 16, 5); }, true,
       "picture 2 is 6x9 but its record says 6x5"},
      {"JPEG without FFD8", [](Bytes& b) { b[PictureData(b, 3) + 1] = 0xD9; }, true,
       "picture 3: JPEG does not start with FFD8"},
      {"JPEG without FFD9",
       [](Bytes& b) { b[PictureData(b, 3) + U32(b, PictureRecord(b, 3) + 28) - 1] = 0; }, true,
       "picture 3: JPEG does not end with FFD9"},
      {"JPEG header size disagrees", [&](Bytes& b) { b[jpegFrame(b) + 8] = 41; }, true,
       "picture 3 is 41x30 but its record says 40x30"},
      {"JPEG segment runs past its end", [&](Bytes& b) { b[PictureData(b, 3) + 4] = 0xFF; }, true,
       "picture 3: JPEG segment runs past its end"},
      {"JPEG without frame header", [&](Bytes& b) { b[jpegFrame(b) + 1] = 0xDA; }, true,
       "picture 3: JPEG has no frame header"},
      {"bad parent", [](Bytes& b) { Set32(b, ComponentRecord(b, 2) + 16, 2); }, true,
       "component 2 has a bad parent"},
      {"form with a parent", [](Bytes& b) { Set32(b, ComponentRecord(b, 0) + 16, 0); }, true,
       "component 0 has a bad parent"},
      {"property ranges overlap", [](Bytes& b) { Set32(b, ComponentRecord(b, 1) + 20, 0); }, true,
       "component 1 has a bad property range"},
      {"picture ranges skip", [](Bytes& b) { Set32(b, ComponentRecord(b, 2) + 32, 2); }, true,
       "component 3 has a bad picture range"},
      {"index repeats an entry",
       [](Bytes& b) {
         // Copies the first index entry over the second, so one component is listed twice and
         // another not at all.
         Set32(b, U32(b, store::field::kIndex) + 4, U32(b, U32(b, store::field::kIndex)));
       },
       true, "name index is not a permutation"},
      {"index out of order",
       [](Bytes& b) {
         // Swaps the first two entries; each is still listed once, so only the order check can
         // fail.
         const std::size_t at = U32(b, store::field::kIndex);
         const std::uint32_t first = U32(b, at);
         Set32(b, at, U32(b, at + 4));
         Set32(b, at + 4, first);
       },
       true, "name index out of order or names repeated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes);
    if (c.reseal) Reseal(bytes);
    try {
      (void)PictureStore::Load(bytes, "TSHEET");
      // Reaching this line means the damaged store loaded.
      ADD_FAILURE() << "loaded";
    } catch (const forms::Exception& error) {
      // The text must begin with this prefix, which carries the name given to Load.
      const std::string prefix = "Stored layout TSHEET is damaged: ";
      const std::string text = error.what();
      EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
      EXPECT_NE(text.find(c.message, prefix.size()), std::string::npos) << text;
    }
  }
}

// Repeating pixel rows are stored packed: the store is much smaller than the art and the
// picture comes back byte for byte. Damage to a packed record, to the frame's length or to the
// reference rows is a load error; damage inside the packed frame or reference rows that
// unpack to other bytes (which only a checksum made after it could let through) are an error
// when the picture is unpacked or written, never a crash, and leave nothing at the target.
TEST(PictureStore, PackedRows) {
  // One bitmap and one JPEG, so picture 0 is the packed bitmap and picture 1 the JPEG that is
  // never packed.
  constexpr const char* kPackedLayout = R"(object Sheet: TSheet
  object Botao: TImage
    Picture = bitmap 64x64 24
  end
  object Logo: TImage
    Picture = jpeg 40x30
  end
end
)";
  // 64x64 at 24 bits gives 192-byte rows with no padding: 12288 pixel bytes after the 54 header
  // bytes.
  const Bytes art = MakeBitmap(64, 64, 24, 0, 3);
  const Bytes good = PackText(kPackedLayout, {{"Botao.Picture", art}});
  {
    const PictureStore s = PictureStore::Load(good, "TSHEET");
    const forms::TGraphic& botao = s.FindPicture("botao", "Picture")->graphic;
    ASSERT_TRUE(botao.Packed());
    // Only the 14-byte file header and 40-byte info header are kept in place, yet FileSize still
    // reports the whole unpacked file.
    EXPECT_EQ(botao.bytes.size(), 54u) << "the headers stay as they are";
    EXPECT_EQ(botao.FileSize(), art.size());
    EXPECT_EQ(testing_pictures::WholeFile(botao), art);
    // Reference rows given back are unpacked again when a picture needs them after all.
    ASSERT_NE(botao.dictionary, nullptr);
    // The handle held in `rows` stays valid after Release. The next Rows call unpacks again,
    // giving equal content at a new address.
    const auto rows = botao.dictionary->Rows();
    botao.dictionary->Release();
    EXPECT_EQ(testing_pictures::WholeFile(botao), art);
    EXPECT_EQ(*botao.dictionary->Rows(), *rows);
    EXPECT_NE(botao.dictionary->Rows(), rows) << "the rows were not given back";
    // Packed, the whole store is under half the size of the art.
    EXPECT_LT(good.size() * 2, art.size());
    EXPECT_FALSE(s.FindPicture("Logo", "Picture")->graphic.Packed()) << "JPEGs are never packed";
  }
  {
    // Loaded to unpack the reference rows only when needed, the same file comes back.
    const PictureStore s = PictureStore::Load(good, "TSHEET", ReferenceRows::kWhenNeeded);
    EXPECT_EQ(testing_pictures::WholeFile(s.FindPicture("botao", "Picture")->graphic), art);
  }
  // The only bitmap is new to the store, so its rows are the reference rows.
  const std::size_t referenceAt = U32(good, store::field::kReference);
  const std::size_t referenceSize = U32(good, store::field::kReferenceSize);
  ASSERT_NE(referenceSize, 0u);
  // The reference frame must decompress to exactly one bitmap's pixel rows: 64*64*3 = 12288 bytes.
  Bytes referenceRows(64 * 64 * 3);
  ASSERT_EQ(ZSTD_decompress(referenceRows.data(), referenceRows.size(), good.data() + referenceAt,
                            referenceSize),
            referenceRows.size());

  // Picture 0 is the packed bitmap, picture 1 the JPEG after it.
  const auto record = [](const Bytes& b, std::size_t i, std::size_t field) {
    // Field offset within picture i's record. Here +24 is the data offset, +28 the length, +32 the
    // packed rows' length and +36 the unpacked rows' length.
    return PictureRecord(b, i) + field;
  };
  // `atUnpack`: reference rows whose headers are sound but whose content is not; loaded to be
  // unpacked when needed, the store loads and every picture packed against them fails then.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;
    bool atUnpack = false;
  };
  // The stated unpacked size 0x7FFFFFF0 shows in its message as 2147483632. The oversized
  // reference frame holds kMaxReferenceBytes+1 = 5242881 bytes.
  const Case cases[] = {
      {"rows stated larger",
       [&](Bytes& b) { Set32(b, record(b, 0, 36), U32(b, record(b, 0, 36)) + 4); },
       "picture 0: bitmap file-size field disagrees with its length"},
      {"rows stated beyond any picture", [&](Bytes& b) { Set32(b, record(b, 0, 36), 0x7FFFFFF0u); },
       "picture 0: its packed rows state 2147483632 bytes"},
      {"packed rows run past the data",
       [&](Bytes& b) { Set32(b, record(b, 0, 32), static_cast<std::uint32_t>(b.size())); },
       "picture 0 lies outside the picture data"},
      {"JPEG with packed rows",
       [&](Bytes& b) {
         // The JPEG's length drops by four and packed and unpacked sizes of 4 are set. The record
         // stays inside the data, so only the rule that packed rows belong to bitmaps can fail.
         Set32(b, record(b, 1, 28), U32(b, record(b, 1, 28)) - 4);
         Set32(b, record(b, 1, 32), 4);
         Set32(b, record(b, 1, 36), 4);
       },
       "picture 1: only bitmaps have packed rows"},
      {"unpacked size without packed rows", [&](Bytes& b) { Set32(b, record(b, 1, 36), 10); },
       "picture 1: unpacked rows without packed ones"},
      {"packed rows cut short",
       [&](Bytes& b) { Set32(b, record(b, 0, 32), U32(b, record(b, 0, 32)) - 3); },
       "picture 0: its packed rows are not a zstd frame"},
      {"packed rows longer than their frame",
       [&](Bytes& b) { Set32(b, record(b, 0, 32), U32(b, record(b, 0, 32)) + 4); },
       "picture 0: its packed rows are a frame of"},
      {"reference rows outside the store",
       [&](Bytes& b) {
         // Two bytes before the end cannot hold a whole frame.
         Set32(b, store::field::kReference, static_cast<std::uint32_t>(b.size() - 2));
       },
       "frame of the reference rows lies outside the store"},
      {"reference rows cut short",
       [&](Bytes& b) {
         // With three bytes cut, the frame no longer ends where the stated size does.
         Set32(b, store::field::kReferenceSize, static_cast<std::uint32_t>(referenceSize - 3));
       },
       "its reference rows are not one whole zstd frame"},
      {"a byte of the reference rows changed",
       [&](Bytes& b) { b[referenceAt + referenceSize / 2] ^= 0x5A; },
       "its reference rows do not unpack", true},
      {"reference rows that are not a frame",
       [&](Bytes& b) { Set32(b, store::field::kReference, U32(b, record(b, 1, 24))); },
       "its reference rows are not a zstd frame that states its size"},
      {"reference rows beyond the limit",
       [&](Bytes& b) { AppendReference(b, ZstdFrame(Bytes(store::kMaxReferenceBytes + 1, 7))); },
       "its reference rows state 5242881 bytes"},
      {"reference rows that read as a trained dictionary",
       [&](Bytes& b) {
         // The first four bytes become zstd's dictionary magic, lowest byte first. The rows then
         // read as a trained dictionary: refused at load, or when first unpacked if loading waits.
         Bytes rows = referenceRows;
         for (int i = 0; i < 4; ++i)
           rows[static_cast<std::size_t>(i)] =
               static_cast<std::uint8_t>(ZSTD_MAGIC_DICTIONARY >> (8 * i));
         AppendReference(b, ZstdFrame(rows));
       },
       "its reference rows begin like a trained dictionary", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes);
    // Every case here is resealed, so each failure comes from the check it targets, not from the
    // CRC.
    Reseal(bytes);
    // Each damaged store is loaded both ways: with the reference rows unpacked at load, and with
    // that step put off until a picture needs them.
    for (const ReferenceRows when : {ReferenceRows::kAtLoad, ReferenceRows::kWhenNeeded}) {
      SCOPED_TRACE(when == ReferenceRows::kAtLoad ? "at load" : "when needed");
      try {
        const PictureStore s = PictureStore::Load(bytes, "TSHEET", when);
        // Only an atUnpack case may load, and only when the reference rows wait. Any other
        // successful load is a failure.
        if (!(c.atUnpack && when == ReferenceRows::kWhenNeeded)) {
          ADD_FAILURE() << "loaded";
          continue;
        }
        const forms::TGraphic& botao = s.FindPicture("Botao", "Picture")->graphic;
        testing_pictures::ScratchFolder folder;
        platform::PosixFileSystem fs;
        try {
          // Writing needs the unpacked rows, so this is where waiting reference rows must prove
          // damaged.
          WriteGraphic(fs, botao, folder.Windows() + "\\botao1.bmp");
          ADD_FAILURE() << "written";
        } catch (const forms::Exception& error) {
          EXPECT_EQ(std::string(error.what()).rfind("Stored picture is damaged: ", 0), 0u)
              << error.what();
        }
        // A failed write must leave no file behind, not even a partial one.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{});
      } catch (const forms::Exception& error) {
        // An atUnpack case must not fail at load when its rows wait; every other failure must
        // carry the case's message.
        EXPECT_FALSE(c.atUnpack && when == ReferenceRows::kWhenNeeded) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      }
    }
  }

  // Damage that only decompression sees: the store loads, and unpacking or writing fails. The
  // packed frame starts after the 54 header bytes and ends in a 4-byte content checksum. Length-5
  // is therefore the last byte before the checksum, and length-1 is the checksum's last byte.
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
  } streams[] = {
      {"the frame's last rows byte changed",
       [&](Bytes& b) { b[PictureData(b, 0) + 54 + U32(b, record(b, 0, 32)) - 5] ^= 0x5A; }},
      {"the frame's checksum changed",
       [&](Bytes& b) { b[PictureData(b, 0) + 54 + U32(b, record(b, 0, 32)) - 1] ^= 1; }},
      {"other reference rows of the same size",
       [&](Bytes& b) {
         // One changed byte still compresses to a valid frame of the same decoded size. It passes
         // every load check yet differs from the rows Botao was packed against.
         Bytes rows = referenceRows;
         rows[rows.size() / 2] ^= 0x11;
         AppendReference(b, ZstdFrame(rows));
       }},
  };
  for (const auto& c : streams) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    c.damage(bytes);
    Reseal(bytes);
    const PictureStore s = PictureStore::Load(bytes, "TSHEET");
    const forms::TGraphic& botao = s.FindPicture("Botao", "Picture")->graphic;
    // Exactly rowBytes, the size of the picture's unpacked rows.
    std::vector<std::uint8_t> rows(botao.rowBytes);
    try {
      forms::UnpackRows(botao, rows);
      ADD_FAILURE() << "unpacked";
    } catch (const forms::Exception& error) {
      EXPECT_EQ(std::string(error.what()).rfind("Stored picture is damaged: ", 0), 0u)
          << error.what();
    }
    testing_pictures::ScratchFolder folder;
    platform::PosixFileSystem fs;
    // The write fails too and leaves the folder empty.
    EXPECT_THROW(WriteGraphic(fs, botao, folder.Windows() + "\\botao1.bmp"), forms::Exception);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  }
}

// A file is known right by its length and the digest its record keeps, and the verdict is the
// one a comparison of the bytes gives: the same bytes are right, any change of a byte, a byte
// more or less, or nothing at all is not. A graphic without a digest is compared byte by byte.
TEST(PictureStore, DigestsTellTheRightFileFromAnyOther) {
  // A packed 24-bit bitmap, an 8-bit bitmap and a JPEG, so each way a picture is stored gets a
  // digest check.
  constexpr const char* kDigestLayout = R"(object Sheet: TSheet
  object Botao: TImage
    Picture = bitmap 64x64 24
  end
  object Cliente: TImageTri
    Picture1 = bitmap 6x5 8
  end
  object Logo: TImage
    Picture = jpeg 40x30
  end
end
)";
  const Bytes packed = PackText(kDigestLayout, {{"Botao.Picture", MakeBitmap(64, 64, 24, 0, 3)}});
  const PictureStore s = PictureStore::Load(packed, "T");
  ASSERT_EQ(s.Pictures().size(), 3u);
  ASSERT_TRUE(s.FindPicture("Botao", "Picture")->graphic.Packed());
  // Reused across every HoldsFile call below.
  std::vector<std::uint8_t> scratch;
  for (const StoredPicture& picture : s.Pictures()) {
    SCOPED_TRACE(std::to_string(picture.component) + " " + std::string(picture.slot));
    // WholeFile rebuilds the full file, unpacking rows where they are packed.
    const Bytes file = testing_pictures::WholeFile(picture.graphic);
    ASSERT_EQ(picture.graphic.digest.size(), forms::kFileDigestSize);
    const forms::FileDigest digest = forms::DigestOf(file);
    // The digest the record keeps must equal DigestOf over the whole rebuilt file.
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), picture.graphic.digest.begin()));
    // With its digest cleared, the copy makes HoldsFile compare bytes instead.
    forms::TGraphic noDigest = picture.graphic;
    noDigest.digest = {};
    const struct {
      const char* name;
      std::function<void(Bytes&)> change;
    } others[] = {
        {"first byte", [](Bytes& b) { b.front() ^= 1; }},
        {"middle byte", [](Bytes& b) { b[b.size() / 2] ^= 0x80; }},
        {"last byte", [](Bytes& b) { b.back() ^= 1; }},
        {"a byte short", [](Bytes& b) { b.pop_back(); }},
        {"a byte more", [](Bytes& b) { b.push_back(0); }},
        {"empty", [](Bytes& b) { b.clear(); }},
    };
    for (const forms::TGraphic* graphic :
         {&picture.graphic, const_cast<const forms::TGraphic*>(&noDigest)}) {
      // Both graphics must give the same verdicts: the exact file holds, and every listed change,
      // including empty, does not.
      EXPECT_TRUE(forms::HoldsFile(*graphic, file, scratch));
      for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        Bytes changed = file;
        other.change(changed);
        EXPECT_FALSE(forms::HoldsFile(*graphic, changed, scratch));
      }
    }
  }
}

// Every prefix of a good store, and every single-byte change in its tables, is refused or
// loads consistently: never a crash or a read out of bounds (the sanitizer build checks that).
TEST(PictureStore, EveryTruncationAndTableByteIsSafe) {
  const Bytes good = PackText(kLayout);
  // Each proper prefix, from empty to one byte short, is shorter than the header or than the size
  // field says, and must throw.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW((void)PictureStore::Load(std::span(good).first(n), "T"), forms::Exception) << n;
  // The tables lie between kChecksumStart and the data offset held in the kData field.
  const std::size_t tablesEnd = U32(good, store::field::kData);
  for (std::size_t at = store::kChecksumStart; at < tablesEnd; ++at) {
    Bytes bytes = good;
    // 0xA5 flips four of the eight bits. The CRC is recomputed so the change reaches table
    // validation rather than the checksum check.
    bytes[at] ^= 0xA5;
    Reseal(bytes);
    try {
      // A store that still loads must keep every picture's span within the buffer; a throw is
      // equally acceptable.
      const PictureStore s = PictureStore::Load(bytes, "T");
      for (const StoredPicture& p : s.Pictures()) {
        ASSERT_GE(p.graphic.bytes.data(), bytes.data());
        ASSERT_LE(p.graphic.bytes.data() + p.graphic.bytes.size(), bytes.data() + bytes.size());
      }
    } catch (const forms::Exception&) {
    }
  }
}

}  // namespace
}  // namespace varnel
