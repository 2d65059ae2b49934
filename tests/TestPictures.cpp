/*
 * Builds test inputs without the store's own code: BMP files written field by field, JPEG streams
 * from libjpeg, and an art source that gives the packer fitting pictures for every layout slot.
 * PackText joins the layout parser, FittingArt and the packer into one call. Seeds hashed from art
 * names make the bytes repeatable from run to run. Host file helpers and ScratchFolder handle real
 * files, throwing on failure except in the destructor.
 */
#include "tests/TestPictures.h"

#include <jpeglib.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "store/PictureCheck.h"

namespace testing_pictures {

namespace {

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// 32-bit FNV-1a of the text; equal names always give equal seeds.
unsigned Seed(const std::string& text) {
  unsigned h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

Bytes MakeBitmap(int width, int height, int depth, std::uint32_t coloursUsed, unsigned seed) {
  // Only 8-bit pictures get a table: 1 to 255 colours used give that many entries, and 0 or
  // anything above 255 gives 256.
  const std::uint32_t entries =
      depth == 8 ? (coloursUsed >= 1 && coloursUsed <= 255 ? coloursUsed : 256) : 0;
  // Each row is padded to a multiple of 4 bytes; for example, 61 pixels at 24 bits is (1464 + 31)
  // / 32 * 4 = 184 bytes.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * depth + 31) / 32 * 4;
  const std::uint32_t image = stride * static_cast<std::uint32_t>(height);
  // 14 bytes of file header plus 40 of info header, then 4 bytes for each table entry.
  const std::uint32_t offset = 54 + 4 * entries;
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + image);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  // A positive height makes the rows bottom-up.
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(depth));
  Put32(out, 0);
  Put32(out, image);
  // x never exceeds 2841 and y is never below 3776, so the two can never be equal.
  Put32(out, 2835 + seed % 7);  // resolution fields vary from picture to picture
  Put32(out, 3780 - seed % 5);
  // The raw argument is stored even where the table size came from the rule above.
  Put32(out, depth == 8 ? coloursUsed : 0);
  Put32(out, 0);
  for (std::uint32_t i = 0; i < entries; ++i) Put32(out, (i * 0x010203u + seed) & 0xFFFFFFu);
  // Filler bytes that depend on the seed; they are not meant to show an image.
  for (std::uint32_t i = 0; i < image; ++i)
    out.push_back(static_cast<std::uint8_t>((i * 31u + seed * 7u) >> 2));
  return out;
}

Bytes WholeFile(const forms::TGraphic& graphic) {
  // Passed to FileBytes alongside the graphic; the view it returns is copied into an owned vector
  // here, while `scratch` is still alive.
  Bytes scratch;
  const auto whole = forms::FileBytes(graphic, scratch);
  return Bytes(whole.begin(), whole.end());
}

Bytes MakeJpeg(int width, int height, unsigned seed) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // With the standard error manager, a libjpeg error ends the process rather than throwing.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates `buffer` and grows it as needed; it is freed with free() after the
  // compressor is destroyed.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    for (std::size_t x = 0; x < row.size(); ++x)
      row[x] = static_cast<JSAMPLE>(x * 5 + info.next_scanline * 3 + seed * 11);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

pack::ArtSource FittingArt(std::map<std::string, Bytes> overrides) {
  // The map is captured by copy, so the art source stays valid after the caller's map is gone.
  return [overrides](const layout::Layout&, const layout::Component& component,
                     const layout::PictureSlot& slot) {
    if (auto it = overrides.find(component.name + "." + slot.slot); it != overrides.end())
      return pack::Art{it->second, "test art " + it->first};
    // The seed comes from the art name and art slot, not the component, so components that share
    // art get identical bytes.
    const unsigned seed = Seed(slot.art + "." + slot.artSlot);
    if (slot.encoding == layout::Encoding::kJpeg)
      return pack::Art{MakeJpeg(slot.width, slot.height, seed), "fitting art"};
    return pack::Art{MakeBitmap(slot.width, slot.height, slot.depth, 256, seed), "fitting art"};
  };
}

Bytes PackText(const std::string& layoutText, std::map<std::string, Bytes> overrides) {
  return pack::BuildStore(layout::ParseLayout(layoutText, "test.layout"),
                          FittingArt(std::move(overrides)));
}

forms::TGraphic Graphic(const Bytes& bytes) {
  return varnel::GraphicFromBytes(bytes, "test picture");
}

Bytes ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Throws rather than returning empty, unlike ReadText.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;  // a buffer at a time
  text << in.rdbuf();
  const std::string bytes = std::move(text).str();
  return {bytes.begin(), bytes.end()};
}

void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
  // mkdtemp replaces the X's in `pattern` in place, so the pattern then holds the created folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  host_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // Read-only files and folders left by a test go too.
  for (auto& entry : std::filesystem::recursive_directory_iterator(host_, error))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(host_, error);
}

std::vector<std::string> ScratchFolder::Names(const std::filesystem::path& folder) const {
  std::vector<std::string> names;
  // This overload throws when the folder is missing.
  for (const auto& entry : std::filesystem::directory_iterator(host_ / folder))
    names.push_back(entry.path().filename().string());
  // Sorted so results do not depend on the order the directory lists them.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testing_pictures
