/*
 * Rebuilds a stored graphic's whole file and tests a found file against it. UnpackRows expands
 * packed rows; FileBytes joins the header bytes and the unpacked rows in the caller's scratch
 * buffer; HoldsFile compares by digest when the graphic has one, else by the bytes FileBytes
 * gives.
 */
#include "store/Picture.h"

#include <algorithm>
#include <string>

#include "base/Errors.h"
#include "store/FileDigest.h"
#include "store/PackedRows.h"

namespace forms {

namespace {

// Marked noreturn so the switch cases in UnpackRows can end without a return or a fallthrough.
[[noreturn]] void Damaged(const char* what) {
  throw Exception(std::string("Stored picture is damaged: ") + what);
}

}  // namespace

void UnpackRows(const TGraphic& graphic, std::span<std::uint8_t> out) {
  if (!graphic.Packed() || out.size() != graphic.rowBytes) Damaged("no packed rows of that size");
  switch (UnpackFrame(graphic.packedRows, graphic.dictionary.get(), out)) {
    case UnpackResult::kOk:
      return;
    case UnpackResult::kWrongSize:
      Damaged("its pixel rows unpack to another size");
    case UnpackResult::kDamaged:
      Damaged("its pixel rows do not unpack");
  }
}

std::span<const std::uint8_t> FileBytes(const TGraphic& graphic,
                                        std::vector<std::uint8_t>& scratch) {
  if (!graphic.Packed()) return graphic.bytes;
  // Header bytes go first and the rows right after. For example, 1078 header bytes and 4096 rows
  // make a 5174-byte file, with the rows starting at offset 1078.
  scratch.resize(graphic.FileSize());
  std::copy(graphic.bytes.begin(), graphic.bytes.end(), scratch.begin());
  UnpackRows(graphic,
             std::span<std::uint8_t>(scratch).subspan(graphic.bytes.size(), graphic.rowBytes));
  return scratch;
}

bool HoldsFile(const TGraphic& graphic, std::span<const std::uint8_t> found,
               std::vector<std::uint8_t>& scratch) {
  if (graphic.digest.size() == kFileDigestSize) {
    // The length is checked first, since the digest covers the whole file.
    if (found.size() != graphic.FileSize()) return false;
    const FileDigest digest = DigestOf(found);
    return std::equal(digest.begin(), digest.end(), graphic.digest.begin());
  }
  const std::span<const std::uint8_t> wanted = FileBytes(graphic, scratch);
  return std::equal(found.begin(), found.end(), wanted.begin(), wanted.end());
}

}  // namespace forms
