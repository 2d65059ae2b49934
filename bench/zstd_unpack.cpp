// zstd_unpack: how fast this build's zstd decodes, built natively (Debian's libzstd) and for
// Windows (the decoder compiled from Debian's source of the same version), so
// bench/zstd_unpack.sh can run both on the same data and print their ratio.
//
//   zstd_unpack <file.zst> [rounds (default 5)]
//
// Reads the file into memory, then decodes all its frames `rounds` times with one streaming
// decoder into a reused buffer of ZSTD_DStreamOutSize() bytes (only the decoding is timed).
// Prints
//   zstd <version> in <bytes> out <bytes> rounds <n> MB/s <median of the rounds' output MB/s>
// and ends with 0, or with 1 and the reason when the file cannot be read or does not decode.
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Decodes every frame of `in`; the decoded size, or -1 with the reason in `error`.
long long Decode(ZSTD_DCtx* dctx, const std::string& in, std::vector<char>& chunk,
                 std::string& error) {
  ZSTD_DCtx_reset(dctx, ZSTD_reset_session_only);
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  long long total = 0;
  size_t pending = 1;
  while (input.pos < input.size || pending != 0) {
    ZSTD_outBuffer output{chunk.data(), chunk.size(), 0};
    const size_t before = input.pos;
    pending = ZSTD_decompressStream(dctx, &output, &input);
    if (ZSTD_isError(pending)) {
      error = ZSTD_getErrorName(pending);
      return -1;
    }
    total += static_cast<long long>(output.pos);
    if (pending != 0 && output.pos == 0 && input.pos == before) {
      error = "the data ends inside a frame";
      return -1;
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: zstd_unpack <file.zst> [rounds]\n");
    return 1;
  }
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
  if (rounds < 1) {
    std::fprintf(stderr, "zstd_unpack: rounds must be at least 1\n");
    return 1;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) {
    std::fprintf(stderr, "zstd_unpack: cannot read %s\n", argv[1]);
    return 1;
  }
  if (in.empty()) {
    std::fprintf(stderr, "zstd_unpack: %s is empty or cannot be read\n", argv[1]);
    return 1;
  }

  ZSTD_DCtx* dctx = ZSTD_createDCtx();
  std::vector<char> chunk(ZSTD_DStreamOutSize());
  std::vector<double> speeds;
  long long out = 0;
  for (int i = 0; i < rounds; ++i) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    out = Decode(dctx, in, chunk, error);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out < 0) {
      std::fprintf(stderr, "zstd_unpack: %s: %s\n", argv[1], error.c_str());
      ZSTD_freeDCtx(dctx);
      return 1;
    }
    speeds.push_back(static_cast<double>(out) / 1e6 / seconds);
  }
  ZSTD_freeDCtx(dctx);
  std::sort(speeds.begin(), speeds.end());
  std::printf("zstd %s in %zu out %lld rounds %d MB/s %.1f\n", ZSTD_versionString(), in.size(), out,
              rounds, speeds[speeds.size() / 2]);
  return 0;
}
