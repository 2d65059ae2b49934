// The zstd library a build links, seen from outside: built natively and for Windows, so the test
// can compare what the two builds say and decode (tests/e2e/zstd_both_builds.sh).
//
//   zstd_check version        prints "zstd <library's version> (Debian <package version>)"
//   zstd_check pack IN OUT    (native only: the Windows build has the decoder alone) compresses
//                             IN into one frame at level 19 with long-distance matching and a
//                             checksum, as the packer's data is made
//   zstd_check unpack IN OUT  decodes every frame of IN into OUT
//
// Exits 1 with a message on stderr when a file cannot be read or written or the data does not
// decode.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteAll(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zstd_check: %s\n", message.c_str());
  return 1;
}

// Streams every frame of `in` through one decoder. Empty when it decoded, else the reason.
std::string Unpack(const std::string& in, std::string& out) {
  ZSTD_DCtx* dctx = ZSTD_createDCtx();
  if (dctx == nullptr) return "no memory for the decoder";
  std::vector<char> chunk(ZSTD_DStreamOutSize());
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  size_t pending = 0;  // 0 when the last frame ended
  std::string error;
  while (input.pos < input.size) {
    ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
    pending = ZSTD_decompressStream(dctx, &output, &input);
    if (ZSTD_isError(pending)) {
      error = ZSTD_getErrorName(pending);
      break;
    }
    out.append(chunk.data(), output.pos);
  }
  // Output still held back after the input ends is flushed; a frame cut short stays pending.
  while (error.empty() && pending != 0) {
    ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
    pending = ZSTD_decompressStream(dctx, &output, &input);
    if (ZSTD_isError(pending)) {
      error = ZSTD_getErrorName(pending);
    } else if (output.pos == 0) {
      error = "the data ends inside a frame";
    }
    out.append(chunk.data(), output.pos);
  }
  ZSTD_freeDCtx(dctx);
  return error;
}

#ifdef VARNEL_ZSTD_ENCODER
std::string Pack(const std::string& in, std::string& out) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  if (cctx == nullptr) return "no memory for the encoder";
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 19);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  out.resize(ZSTD_compressBound(in.size()));
  const size_t size = ZSTD_compress2(cctx, out.data(), out.size(), in.data(), in.size());
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(size)) return ZSTD_getErrorName(size);
  out.resize(size);
  return "";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "version") == 0) {
    std::printf("zstd %s (Debian %s)\n", ZSTD_versionString(), VARNEL_ZSTD_DEBIAN_VERSION);
    return 0;
  }
  const bool unpack = argc == 4 && std::strcmp(argv[1], "unpack") == 0;
  const bool pack = argc == 4 && std::strcmp(argv[1], "pack") == 0;
  if (!unpack && !pack) {
    return Fail("usage: zstd_check version | pack IN OUT | unpack IN OUT");
  }
  const std::optional<std::string> in = ReadAll(argv[2]);
  if (!in) return Fail(std::string("cannot read ") + argv[2]);
  std::string out;
  std::string error;
  if (unpack) {
    error = Unpack(*in, out);
  } else {
#ifdef VARNEL_ZSTD_ENCODER
    error = Pack(*in, out);
#else
    return Fail("this build has no encoder");
#endif
  }
  if (!error.empty()) return Fail(std::string(argv[2]) + ": " + error);
  if (!WriteAll(argv[3], out)) return Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
