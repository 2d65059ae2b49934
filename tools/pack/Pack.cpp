#include "tools/pack/Pack.h"

#include <jpeglib.h>
#include <zstd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/Errors.h"
#include "store/FileDigest.h"
#include "store/PictureCheck.h"
#include "store/PictureStore.h"
#include "store/StoreFormat.h"

namespace pack {

namespace {

std::string Where(const layout::Layout& layout, const layout::PictureSlot& slot) {
  return layout.file + ":" + std::to_string(slot.line);
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// The size of a bitmap's part before its pixel rows, or 0 when the rows do not pay to pack:
// JPEGs and art that does not shrink to nine tenths are stored as they are.
std::size_t RowsStart(const std::vector<std::uint8_t>& bytes) {
  forms::TGraphic graphic;
  varnel::BitmapParts parts;
  if (!varnel::CheckBitmap(bytes, graphic, &parts).empty() || parts.imageSize == 0) return 0;
  return parts.pixelOffset;
}

// Packing runs once per build and every byte saved is a byte less in the program: zstd's
// strongest level short of the ones that need a larger window.
constexpr int kLevel = 19;

// A picture whose 32-byte blocks are found in the reference rows four times in five already
// packs against them to a few bytes; one with more that is new joins them, while they have
// room (on the product's sheets a stricter rule or a looser one makes the stores larger). Taken in
// store order, so the first of each family of look-alike faces is the one kept. Which rows go in is
// a build-time guess that only sizes depend on: every picture unpacks the same either way.
std::vector<std::size_t> ChooseReferenceRows(const std::vector<std::span<const std::uint8_t>>& rows,
                                             std::size_t budget) {
  constexpr std::size_t kBlock = 32;
  constexpr std::uint64_t kBase = 1000003;
  std::uint64_t dropped = 1;  // kBase to the power kBlock, for the rolling hash
  for (std::size_t i = 0; i < kBlock; ++i) dropped *= kBase;
  std::unordered_set<std::uint64_t> known;  // the hash of every block-long run of the chosen rows
  std::vector<std::size_t> chosen;
  std::size_t used = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::span<const std::uint8_t> r = rows[i];
    if (r.size() < kBlock || used + r.size() > budget) continue;
    std::size_t blocks = 0, found = 0;
    for (std::size_t at = 0; at + kBlock <= r.size(); at += kBlock) {
      std::uint64_t h = 0;
      for (std::size_t k = 0; k < kBlock; ++k) h = h * kBase + r[at + k];
      ++blocks;
      found += known.count(h);
    }
    if (found * 5 >= blocks * 4) continue;
    chosen.push_back(i);
    used += r.size();
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < r.size(); ++k) {
      h = h * kBase + r[k];
      if (k >= kBlock) h -= dropped * r[k - kBlock];
      if (k + 1 >= kBlock) known.insert(h);
    }
  }
  return chosen;
}

// Packs zstd frames that state their size and carry a content checksum, against `reference`
// when given. One compression context serves every frame: making a context at level 19 costs
// more than packing a small picture, and the frames come out the same either way.
class FramePacker {
 public:
  explicit FramePacker(const ZSTD_CDict* reference) : context_(ZSTD_createCCtx()) {
    if (context_ == nullptr) throw PackError("out of memory");
    std::size_t n = ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_compressionLevel, kLevel);
    if (!ZSTD_isError(n)) n = ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_checksumFlag, 1);
    if (!ZSTD_isError(n)) n = ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_contentSizeFlag, 1);
    if (!ZSTD_isError(n) && reference != nullptr) n = ZSTD_CCtx_refCDict(context_.get(), reference);
    Check(n);
  }

  // One frame of `rows`. ZSTD_compress2 starts a new frame each time, keeping the parameters and
  // the reference.
  std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> rows) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(rows.size()));
    const std::size_t n =
        ZSTD_compress2(context_.get(), out.data(), out.size(), rows.data(), rows.size());
    Check(n);
    out.resize(n);
    return out;
  }

 private:
  static void Check(std::size_t n) {
    if (ZSTD_isError(n))
      throw PackError(std::string("packing pixel rows failed: ") + ZSTD_getErrorName(n));
  }
  struct Free {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
  };
  std::unique_ptr<ZSTD_CCtx, Free> context_;
};

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t Checked32(std::size_t value) {
  if (value > 0xFFFFFFFFu) throw PackError("store larger than 4 GiB");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::string> DecodeJpeg(const std::vector<std::uint8_t>& bytes, int& width,
                                      int& height) {
  // Plain C state only between setjmp and longjmp.
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnJpegError;
  failure.message[0] = '\0';
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return std::string(failure.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t stride = std::size_t{info.output_width} * info.output_components;
  JSAMPLE* row = static_cast<JSAMPLE*>((*info.mem->alloc_sarray)(
      reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, static_cast<JDIMENSION>(stride), 1)[0]);
  while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, &row, 1);
  jpeg_finish_decompress(&info);
  const bool warned = info.err->num_warnings > 0;
  jpeg_destroy_decompress(&info);
  if (warned) return std::string("the stream decodes with warnings (damaged data)");
  return std::nullopt;
}

void CheckArt(const Art& art, const layout::Layout& layout, const layout::PictureSlot& slot) {
  const std::string where = Where(layout, slot) + ": " + slot.slot + " from " + art.origin;
  forms::TGraphic graphic;
  try {
    graphic = varnel::GraphicFromBytes(art.bytes, "picture");
  } catch (const forms::Exception& error) {
    throw PackError(where + ": " + error.what());
  }
  const bool jpeg = graphic.encoding == forms::TPictureEncoding::kJpeg;
  if (jpeg != (slot.encoding == layout::Encoding::kJpeg))
    throw PackError(where + ": the layout states " +
                    (jpeg ? std::string("a bitmap") : std::string("a JPEG")) + ", the art is " +
                    (jpeg ? "a JPEG" : "a bitmap"));
  if (graphic.width != slot.width || graphic.height != slot.height)
    throw PackError(where + ": the layout states " + std::to_string(slot.width) + "x" +
                    std::to_string(slot.height) + ", the art is " + std::to_string(graphic.width) +
                    "x" + std::to_string(graphic.height));
  if (!jpeg && graphic.depth != slot.depth)
    throw PackError(where + ": the layout states depth " + std::to_string(slot.depth) +
                    ", the art has " + std::to_string(graphic.depth));
  if (jpeg) {
    int width = 0, height = 0;
    if (auto problem = DecodeJpeg(art.bytes, width, height))
      throw PackError(where + ": libjpeg cannot read it: " + *problem);
    if (width != slot.width || height != slot.height)
      throw PackError(where + ": libjpeg reads " + std::to_string(width) + "x" +
                      std::to_string(height) + ", the layout states " + std::to_string(slot.width) +
                      "x" + std::to_string(slot.height));
  }
}

std::vector<std::uint8_t> BuildStore(const layout::Layout& layout, const ArtSource& source) {
  namespace st = varnel::store;
  const auto& components = layout.components;

  std::string pool;
  std::map<std::string, std::uint32_t> pooled;
  const auto intern = [&](const std::string& text) {
    auto [it, added] = pooled.emplace(text, Checked32(pool.size()));
    if (added) pool += text;
    return std::pair<std::uint32_t, std::uint32_t>{it->second, Checked32(text.size())};
  };

  struct PictureRow {
    std::uint32_t component, slot, encoding, width, height, depth;
    std::size_t file;  // in `files`
  };
  // Each distinct file once, in the order first met, and where its bytes went: its stored
  // part, and its packed rows right after it.
  struct StoredFile {
    std::vector<std::uint8_t> bytes;
    std::size_t rowsStart = 0;  // where its pixel rows begin when they pay to pack, else 0
    std::size_t offset = 0, length = 0, packedLength = 0, rowBytes = 0;
  };
  std::vector<PictureRow> pictures;
  std::vector<StoredFile> files;
  // Whole file -> its index in `files`. Only equal files meet, so they are found by a hash of
  // their bytes. The keys view the files' own buffers, which stay where they are when `files`
  // grows.
  std::unordered_map<std::string_view, std::size_t> fileIndex;
  const auto view = [](const std::vector<std::uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  std::size_t propertyCount = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    propertyCount += components[i].properties.size();
    for (const layout::PictureSlot& slot : components[i].pictures) {
      Art art = source(layout, components[i], slot);
      CheckArt(art, layout, slot);
      auto found = fileIndex.find(view(art.bytes));
      if (found == fileIndex.end()) {
        files.push_back(StoredFile{std::move(art.bytes)});
        found = fileIndex.emplace(view(files.back().bytes), files.size() - 1).first;
      }
      const auto slotIndex = static_cast<std::uint32_t>(
          std::find(st::kSlotNames.begin(), st::kSlotNames.end(), slot.slot) -
          st::kSlotNames.begin());
      if (slotIndex >= st::kSlotNames.size()) throw PackError("unknown slot " + slot.slot);
      pictures.push_back(
          {static_cast<std::uint32_t>(i), slotIndex,
           slot.encoding == layout::Encoding::kJpeg ? st::kEncodingJpeg : st::kEncodingBitmap,
           static_cast<std::uint32_t>(slot.width), static_cast<std::uint32_t>(slot.height),
           static_cast<std::uint32_t>(slot.depth), found->second});
    }
  }

  // The reference rows: a few bitmaps' rows, which every packed picture is packed against.
  std::vector<std::span<const std::uint8_t>> rows;
  std::vector<std::size_t> rowsOf;  // the file of each entry of `rows`
  for (std::size_t f = 0; f < files.size(); ++f) {
    files[f].rowsStart = RowsStart(files[f].bytes);
    if (files[f].rowsStart == 0) continue;
    rows.push_back(std::span<const std::uint8_t>(files[f].bytes).subspan(files[f].rowsStart));
    rowsOf.push_back(f);
  }
  std::vector<std::uint8_t> referenceRows;
  for (std::size_t k : ChooseReferenceRows(rows, st::kMaxReferenceBytes))
    referenceRows.insert(referenceRows.end(), rows[k].begin(), rows[k].end());
  if (referenceRows.size() >= 4 && st::ReadU32(referenceRows.data()) == ZSTD_MAGIC_DICTIONARY)
    throw PackError(layout.file + ": the reference rows begin like a trained zstd dictionary");
  const auto freeDictionary = [](ZSTD_CDict* d) { ZSTD_freeCDict(d); };
  std::unique_ptr<ZSTD_CDict, decltype(freeDictionary)> dictionary(nullptr, freeDictionary);
  std::vector<std::uint8_t> reference;
  if (!referenceRows.empty()) {
    dictionary.reset(ZSTD_createCDict(referenceRows.data(), referenceRows.size(), kLevel));
    if (!dictionary) throw PackError("out of memory");
    reference = FramePacker(nullptr).Pack(referenceRows);
  }

  std::vector<std::uint8_t> data;
  FramePacker packer(dictionary.get());
  for (StoredFile& file : files) {
    file.offset = data.size();
    std::vector<std::uint8_t> packed;
    const std::size_t rowBytes = file.bytes.size() - file.rowsStart;
    if (file.rowsStart != 0)
      packed = packer.Pack(std::span<const std::uint8_t>(file.bytes).subspan(file.rowsStart));
    if (file.rowsStart != 0 && packed.size() * 10 < rowBytes * 9) {
      data.insert(data.end(), file.bytes.begin(),
                  file.bytes.begin() + static_cast<long>(file.rowsStart));
      data.insert(data.end(), packed.begin(), packed.end());
      file.length = file.rowsStart;
      file.packedLength = packed.size();
      file.rowBytes = rowBytes;
    } else {
      data.insert(data.end(), file.bytes.begin(), file.bytes.end());
      file.length = file.bytes.size();
    }
  }

  // Records refer to the pool by offset; intern every string first.
  std::vector<std::uint8_t> componentRecords, propertyRecords;
  std::size_t firstProperty = 0, firstPicture = 0;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const layout::Component& c = components[i];
    const auto name = intern(c.name);
    const auto cls = intern(c.className);
    st::ComponentRecord record;
    record.nameAt = name.first;
    record.nameLength = name.second;
    record.classAt = cls.first;
    record.classLength = cls.second;
    record.parent = c.parent < 0 ? st::kNoParent : static_cast<std::uint32_t>(c.parent);
    record.firstProperty = Checked32(firstProperty);
    record.propertyCount = Checked32(c.properties.size());
    record.firstPicture = Checked32(firstPicture);
    record.pictureCount = Checked32(c.pictures.size());
    record.Append(componentRecords);
    firstProperty += c.properties.size();
    firstPicture += c.pictures.size();
    for (const auto& [key, value] : c.properties) {
      const auto k = intern(key);
      const auto v = intern(value);
      st::PropertyRecord{k.first, k.second, v.first, v.second}.Append(propertyRecords);
    }
  }

  std::vector<std::uint32_t> index(components.size());
  std::iota(index.begin(), index.end(), 0u);
  std::sort(index.begin(), index.end(), [&](std::uint32_t a, std::uint32_t b) {
    return varnel::CompareNamesIgnoringCase(components[a].name, components[b].name) < 0;
  });

  const std::size_t componentsAt = st::kHeaderSize;
  const std::size_t propertiesAt = componentsAt + componentRecords.size();
  const std::size_t picturesAt = propertiesAt + propertyRecords.size();
  const std::size_t indexAt = picturesAt + pictures.size() * st::kPictureRecord;
  const std::size_t stringsAt = indexAt + index.size() * 4;
  const std::size_t referenceAt = (stringsAt + pool.size() + 3) / 4 * 4;
  const std::size_t dataAt = (referenceAt + reference.size() + 3) / 4 * 4;
  const std::size_t total = dataAt + data.size();

  std::vector<std::uint8_t> out(st::kHeaderSize, 0);
  std::copy(st::kMagic.begin(), st::kMagic.end(), out.begin());
  PutU32(out, st::field::kVersion, st::kStoreVersion);
  PutU32(out, st::field::kSize, Checked32(total));
  PutU32(out, st::field::kComponentCount, Checked32(components.size()));
  PutU32(out, st::field::kComponents, Checked32(componentsAt));
  PutU32(out, st::field::kPropertyCount, Checked32(propertyCount));
  PutU32(out, st::field::kProperties, Checked32(propertiesAt));
  PutU32(out, st::field::kPictureCount, Checked32(pictures.size()));
  PutU32(out, st::field::kPictures, Checked32(picturesAt));
  PutU32(out, st::field::kIndex, Checked32(indexAt));
  PutU32(out, st::field::kStrings, Checked32(stringsAt));
  PutU32(out, st::field::kStringsSize, Checked32(pool.size()));
  PutU32(out, st::field::kData, Checked32(dataAt));
  PutU32(out, st::field::kDataSize, Checked32(data.size()));
  PutU32(out, st::field::kReference, reference.empty() ? 0 : Checked32(referenceAt));
  PutU32(out, st::field::kReferenceSize, Checked32(reference.size()));
  out.insert(out.end(), componentRecords.begin(), componentRecords.end());
  out.insert(out.end(), propertyRecords.begin(), propertyRecords.end());
  for (const PictureRow& p : pictures) {
    const StoredFile& f = files[p.file];
    st::PictureRecord record;
    record.component = p.component;
    record.slot = p.slot;
    record.encoding = p.encoding;
    record.width = p.width;
    record.height = p.height;
    record.depth = p.depth;
    record.offset = Checked32(dataAt + f.offset);
    record.length = Checked32(f.length);
    record.packedLength = Checked32(f.packedLength);
    record.unpackedLength = Checked32(f.rowBytes);
    record.Append(out);
    const forms::FileDigest digest = forms::DigestOf(f.bytes);
    out.insert(out.end(), digest.begin(), digest.end());
  }
  for (std::uint32_t entry : index) AppendU32(out, entry);
  out.insert(out.end(), pool.begin(), pool.end());
  out.resize(referenceAt, 0);
  out.insert(out.end(), reference.begin(), reference.end());
  out.resize(dataAt, 0);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, st::field::kChecksum,
         st::Crc32(std::span<const std::uint8_t>(out).subspan(st::kChecksumStart)));

  // What the program will do with it: load it and unpack every picture, and refuse the build
  // if it cannot or a picture comes back other than its art.
  try {
    const varnel::PictureStore loaded = varnel::PictureStore::Load(out, layout.Form().className);
    std::vector<std::uint8_t> scratch;
    for (const StoredFile& stored : files) {
      const std::vector<std::uint8_t>& file = stored.bytes;
      const std::size_t offset = dataAt + stored.offset;
      const auto found =
          std::find_if(loaded.Pictures().begin(), loaded.Pictures().end(),
                       [offset](const auto& picture) { return picture.offset == offset; });
      if (found == loaded.Pictures().end()) throw PackError("a stored picture went missing");
      const auto whole = forms::FileBytes(found->graphic, scratch);
      if (!std::equal(whole.begin(), whole.end(), file.begin(), file.end()))
        throw PackError("a stored picture does not come back as its art");
    }
    // Every record's digest is that of the file its picture makes, which is what a repair
    // trusts a file on the disk by.
    for (const varnel::StoredPicture& picture : loaded.Pictures()) {
      const forms::FileDigest digest = forms::DigestOf(forms::FileBytes(picture.graphic, scratch));
      if (!std::equal(digest.begin(), digest.end(), picture.graphic.digest.begin(),
                      picture.graphic.digest.end()))
        throw PackError("a stored picture's digest is not that of its file");
    }
  } catch (const forms::Exception& error) {
    throw PackError(layout.file + ": the packed store does not load: " + error.what());
  } catch (const PackError& error) {
    throw PackError(layout.file + ": " + error.what());
  }
  return out;
}

std::optional<std::string> FindRealArt(const std::string& folder, const std::string& formClass,
                                       const std::string& artName, const std::string& slot) {
  namespace fs = std::filesystem;
  const auto same = [](std::string a, std::string b) {
    return varnel::CompareNamesIgnoringCase(a, b) == 0;
  };
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return std::nullopt;
  for (const auto& form : fs::directory_iterator(folder, error)) {
    if (!form.is_directory() || !same(form.path().filename().string(), formClass)) continue;
    for (const auto& file : fs::directory_iterator(form.path(), error)) {
      if (!file.is_regular_file()) continue;
      const std::string name = file.path().filename().string();
      for (const char* extension : {".bmp", ".jpg", ".jpeg"})
        if (same(name, artName + "." + slot + extension)) return file.path().string();
    }
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pack
