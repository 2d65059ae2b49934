#include "store/PackedRows.h"

#include <zstd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/Errors.h"

#if defined(VARNEL_CRC_WITH_ZLIB)
#include <zlib.h>
#else
#include <libdeflate.h>
#endif

namespace forms {

namespace {

// A decompression context lent for one frame. Contexts are cheap to keep and not safe to
// share, so each is used by one thread at a time and kept for the next frame afterwards, for the
// life of the process. (A thread-local context freed at its thread's end made the Windows build
// crash now and then when a thread ended: mingw-w64 may free a thread's thread-local storage
// before the destructors of its objects have run.)
class LentContext {
 public:
  LentContext() {
    {
      const std::lock_guard<std::mutex> hold(Kept().mutex);
      if (!Kept().free.empty()) {
        context_ = Kept().free.back();
        Kept().free.pop_back();
      }
    }
    if (context_ == nullptr) context_ = ZSTD_createDCtx();
    if (context_ == nullptr) throw Exception("Out of memory");
  }
  ~LentContext() {
    const std::lock_guard<std::mutex> hold(Kept().mutex);
    if (Kept().free.size() < Kept().free.capacity())
      Kept().free.push_back(context_);
    else
      ZSTD_freeDCtx(context_);
  }
  LentContext(const LentContext&) = delete;
  LentContext& operator=(const LentContext&) = delete;
  ZSTD_DCtx* get() const { return context_; }

 private:
  struct Store {
    Store() { free.reserve(64); }
    std::mutex mutex;
    std::vector<ZSTD_DCtx*> free;
  };
  // Never destroyed: the process may end while a thread still holds a context.
  static Store& Kept() {
    static Store* const kept = new Store;
    return *kept;
  }
  ZSTD_DCtx* context_ = nullptr;
};

// A dictionary that begins with zstd's dictionary magic would be read as a trained dictionary,
// not as raw content; the packer never makes one.
bool LooksTrained(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const std::uint32_t first =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return first == ZSTD_MAGIC_DICTIONARY;
}

}  // namespace

varnel::Result<std::shared_ptr<RowDictionary>> RowDictionary::Checked(
    std::span<const std::uint8_t> packed, std::size_t maxBytes) {
  using Checks = varnel::Result<std::shared_ptr<RowDictionary>>;
  const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN)
    return Checks::Failed("its reference rows are not a zstd frame that states its size");
  if (size > maxBytes)
    return Checks::Failed("its reference rows state " + std::to_string(size) + " bytes");
  if (ZSTD_findFrameCompressedSize(packed.data(), packed.size()) != packed.size())
    return Checks::Failed("its reference rows are not one whole zstd frame");
  auto dictionary = std::make_shared<RowDictionary>();
  dictionary->packed_ = packed;
  dictionary->size_ = static_cast<std::size_t>(size);
  return dictionary;
}

RowDictionary::Made RowDictionary::Refer(std::span<const std::uint8_t> packed,
                                         std::size_t maxBytes) {
  auto checked = Checked(packed, maxBytes);
  if (!checked) return Made::Failed(checked.message());
  return Made(std::move(*checked));
}

RowDictionary::Made RowDictionary::Unpack(std::span<const std::uint8_t> packed,
                                          std::size_t maxBytes) {
  auto checked = Checked(packed, maxBytes);
  if (!checked) return Made::Failed(checked.message());
  auto rows = UnpackRows(packed, (*checked)->size_);
  if (!rows) return Made::Failed(rows.message());
  (*checked)->rows_ = std::move(*rows);
  return Made(std::move(*checked));
}

varnel::Result<std::shared_ptr<const RowBytes>> RowDictionary::UnpackRows(
    std::span<const std::uint8_t> packed, std::size_t size) {
  using Unpacked = varnel::Result<std::shared_ptr<const RowBytes>>;
  // Not zeroed first: unpacking fills every byte, or the rows are not used.
  auto rows = std::make_shared<RowBytes>(size);
  if (UnpackFrame(packed, nullptr, *rows) != UnpackResult::kOk)
    return Unpacked::Failed("its reference rows do not unpack");
  if (LooksTrained(*rows))
    return Unpacked::Failed("its reference rows begin like a trained dictionary");
  return Unpacked(std::move(rows));
}

std::shared_ptr<const RowBytes> RowDictionary::Rows() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!rows_) {
    auto rows = UnpackRows(packed_, size_);
    if (rows) rows_ = std::move(*rows);  // else null: every picture packed against them fails
  }
  return rows_;
}

void RowDictionary::Release() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  rows_.reset();
}

UnpackResult UnpackFrame(std::span<const std::uint8_t> packed, const RowDictionary* dictionary,
                         std::span<std::uint8_t> out) {
  // One frame, all of `packed`: a second frame behind it would otherwise be decoded too.
  if (ZSTD_findFrameCompressedSize(packed.data(), packed.size()) != packed.size())
    return UnpackResult::kDamaged;
  const unsigned long long stated = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (stated == ZSTD_CONTENTSIZE_ERROR) return UnpackResult::kDamaged;
  if (stated != out.size()) return UnpackResult::kWrongSize;
  std::shared_ptr<const RowBytes> held;
  std::span<const std::uint8_t> rows;
  if (dictionary != nullptr) {
    held = dictionary->Rows();
    if (!held) return UnpackResult::kDamaged;
    rows = *held;
  }
  const LentContext context;
  const std::size_t n =
      ZSTD_decompress_usingDict(context.get(), out.data(), out.size(), packed.data(), packed.size(),
                                rows.data(), rows.size());
  if (ZSTD_isError(n)) return UnpackResult::kDamaged;
  return n == out.size() ? UnpackResult::kOk : UnpackResult::kWrongSize;
}

std::string CheckFrame(std::span<const std::uint8_t> packed, std::size_t size) {
  const std::size_t length = ZSTD_findFrameCompressedSize(packed.data(), packed.size());
  if (ZSTD_isError(length)) return "its packed rows are not a zstd frame";
  if (length != packed.size())
    return "its packed rows are a frame of " + std::to_string(length) + " bytes, not " +
           std::to_string(packed.size());
  const unsigned long long stated = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (stated != size)
    return "its packed rows do not state " + std::to_string(size) + " bytes unpacked";
  return {};
}

#if defined(VARNEL_CRC_WITH_ZLIB)

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
    crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
    bytes = bytes.subspan(n);
  }
  return static_cast<std::uint32_t>(crc);
}

#else

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

#endif

}  // namespace forms
