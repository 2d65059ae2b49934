#include "store/FileDigest.h"

// xxHash is used as its header alone, compiled into this file, so that both builds run the
// same code from the same Debian package.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace forms {

FileDigest DigestOf(std::span<const std::uint8_t> bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  FileDigest digest{};
  for (std::size_t i = 0; i < 8; ++i) {
    digest[i] = static_cast<std::uint8_t>(hash.low64 >> (8 * i));
    digest[8 + i] = static_cast<std::uint8_t>(hash.high64 >> (8 * i));
  }
  return digest;
}

}  // namespace forms
