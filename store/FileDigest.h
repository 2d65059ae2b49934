// The digest by which a file already standing at a write's path is known to hold the bytes
// the write would put there, without making those bytes first: the 128-bit XXH3 hash of the
// whole file, low half then high half, each as 8 little-endian bytes. The pack tool stores it
// with every picture; a repair and --verify compare it, together with the file's length, with
// what they read. Two different files of one length meet in it with a chance of about 2^-128,
// the same trust Windows Installer puts in its 128-bit file hashes when it decides that an
// unversioned file needs no reinstall.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace forms {

inline constexpr std::size_t kFileDigestSize = 16;
using FileDigest = std::array<std::uint8_t, kFileDigestSize>;

FileDigest DigestOf(std::span<const std::uint8_t> bytes);

}  // namespace forms
