// The libraries behind packed pixel rows and the stores' checksum, in one place. Rows are
// zstd frames, each packed against its store's reference rows (a raw-content dictionary) so
// that a button face met in an earlier picture costs a few bytes; both builds decode them with
// the same libzstd code. The CRC-32 is libdeflate's on Linux and zlib's on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Result.h"

namespace forms {

// Allocates like std::allocator, but leaves the elements a container makes without a value
// uninitialised: a buffer that is filled whole right after (unpacked rows) is not zeroed first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  explicit UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// The unpacked reference rows of a store.
using RowBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The reference rows of one store, unpacked when the store loads or when first needed, and
// shared by the graphics that need them. A sheet done with its pictures for a while gives their
// memory back (Release); they are unpacked again from the packed frame, which lives as long as
// the store's bytes, if they are needed after all. Safe to use from several threads.
class RowDictionary {
 public:
  using Made = varnel::Result<std::shared_ptr<const RowDictionary>>;

  // Unpacks `packed`, one zstd frame that states its size (at most `maxBytes`) and carries a
  // content checksum; on damage, no dictionary and why. `packed` must outlive the dictionary.
  static Made Unpack(std::span<const std::uint8_t> packed, std::size_t maxBytes);
  // The same, checking only the frame's headers now: the rows are unpacked when first asked
  // for, and a frame that then fails to unpack makes every picture packed against it fail.
  static Made Refer(std::span<const std::uint8_t> packed, std::size_t maxBytes);
  // The unpacked rows, unpacked again first when they were released; null when they no longer
  // unpack (their bytes changed since).
  std::shared_ptr<const RowBytes> Rows() const;
  // Gives the unpacked rows' memory back. Whoever holds them from Rows keeps them.
  void Release() const;

 private:
  static varnel::Result<std::shared_ptr<RowDictionary>> Checked(
      std::span<const std::uint8_t> packed, std::size_t maxBytes);
  static varnel::Result<std::shared_ptr<const RowBytes>> UnpackRows(
      std::span<const std::uint8_t> packed, std::size_t size);

  std::span<const std::uint8_t> packed_;
  std::size_t size_ = 0;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const RowBytes> rows_;
};

enum class UnpackResult { kOk, kDamaged, kWrongSize };

// Unpacks the zstd frame `packed`, against `dictionary` when there is one, into `out`, which it
// must fill exactly, using all of `packed`.
UnpackResult UnpackFrame(std::span<const std::uint8_t> packed, const RowDictionary* dictionary,
                         std::span<std::uint8_t> out);

// Why `packed` is not one whole zstd frame stating `size` bytes of content, or empty. Reads
// only the frame's headers.
std::string CheckFrame(std::span<const std::uint8_t> packed, std::size_t size);

// The CRC-32 of `bytes` (the one of zlib and PNG).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace forms
