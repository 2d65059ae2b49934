// The unpacking thread and the writer under ThreadSanitizer: many routines' worth of takes in
// order, pictures repeated as a routine writes them into further folders, pictures larger than
// the queue holds, routines ended early and an unpacker destroyed while it works. Any data race
// ends the program with ThreadSanitizer's report; a wrong picture ends it with exit code 1. The
// pictures are packed against reference rows that both threads read at once, as a store's are.
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "export/PrepareAhead.h"
#include "store/PackedRows.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int Check(bool ok, const char* what, int n) {
  if (!ok) std::fprintf(stderr, "FAIL: %s at take %d\n", what, n);
  return ok ? 0 : 1;
}

}  // namespace

int main() {
  // Reference rows of noise, which the pictures below repeat.
  Bytes reference(64000);
  unsigned state = 7;
  for (std::uint8_t& b : reference)
    b = static_cast<std::uint8_t>((state = state * 69069u + 1) >> 24);
  Bytes referenceFrame(ZSTD_compressBound(reference.size()));
  referenceFrame.resize(ZSTD_compress(referenceFrame.data(), referenceFrame.size(),
                                      reference.data(), reference.size(), 1));
  const auto made = forms::RowDictionary::Unpack(referenceFrame, reference.size());
  if (!made) return Check(false, made.message().c_str(), 0);
  const auto dictionary = *made;

  // Six pictures from 1 KB to 9 MB (above the bytes the queue holds ahead).
  std::vector<Bytes> rows, packed;
  ZSTD_CCtx* context = ZSTD_createCCtx();
  for (std::size_t size : {1000u, 6000u, 14000u, 20000u, 300000u, 9u << 20}) {
    Bytes r(size);
    for (std::size_t k = 0; k < size; ++k)
      r[k] = k % 3000 < 1000 ? reference[k % reference.size()]
                             : static_cast<std::uint8_t>((k * size) >> 9);
    Bytes p(ZSTD_compressBound(size));
    p.resize(ZSTD_compress_usingDict(context, p.data(), p.size(), r.data(), r.size(),
                                     reference.data(), reference.size(), 1));
    rows.push_back(std::move(r));
    packed.push_back(std::move(p));
  }
  ZSTD_freeCCtx(context);

  // Pairs of pictures written into one to three folders, now and then the large one.
  std::vector<int> which;
  for (int n = 0; which.size() < 2000; ++n) {
    const int a = n % 4, b = (n + 1) % 4, folders = 1 + n % 3;
    for (int f = 0; f < folders; ++f) {
      which.push_back(a);
      which.push_back(b);
    }
    if (n % 97 == 0) which.push_back(n % 2 ? 4 : 5);
  }
  // Each write to a path of its own; what stands at each path (for the checked rounds): the
  // picture's own rows, except at every fifth path, which holds the next picture's.
  std::vector<varnel::ComingWrite> order;
  std::map<std::string, int> standing, wanted;
  for (std::size_t n = 0; n < which.size(); ++n) {
    const int i = which[n];
    forms::TGraphic g;
    g.packedRows = packed[static_cast<std::size_t>(i)];
    g.rowBytes = rows[static_cast<std::size_t>(i)].size();
    g.dictionary = dictionary;
    std::string path = "d:\\f" + std::to_string(n);
    standing[path] = n % 5 == 0 ? (i + 1) % 6 : i;
    wanted[path] = i;
    order.push_back({g, std::move(path)});
  }
  // Reads `standing` and `wanted` only, from every thread at once.
  const varnel::PrepareAhead::Check check = [&](const varnel::ComingWrite& write, std::size_t) {
    return standing.at(write.path) == wanted.at(write.path) ? varnel::PrepareAhead::Verdict::kRight
                                                            : varnel::PrepareAhead::Verdict::kWrong;
  };

  int failures = 0;
  varnel::PrepareAhead ahead;
  for (const bool checked : {false, true}) {
    for (const int stopAt : {static_cast<int>(order.size()), 0, 1, 17, 600}) {
      if (checked)
        ahead.Start(order, check, 3);
      else
        ahead.Start(order);
      for (int n = 0; n < stopAt; ++n) {
        const varnel::ComingWrite& write = order[static_cast<std::size_t>(n)];
        const varnel::PrepareAhead::Taken got = ahead.Take(write.graphic, write.path);
        failures += Check(got.given, "nothing given", n);
        const bool right = checked && n % 5 != 0;
        if (checked)
          failures += Check(got.verdict == (right ? varnel::PrepareAhead::Verdict::kRight
                                                  : varnel::PrepareAhead::Verdict::kWrong),
                            "wrong verdict", n);
        if (right) {
          failures += Check(got.file == nullptr, "a right file kept", n);
        } else {
          failures += Check(got.file != nullptr, "no rows", n);
          if (got.file)
            failures +=
                Check(std::ranges::equal(
                          got.file->Bytes(),
                          rows[static_cast<std::size_t>(which[static_cast<std::size_t>(n)])]),
                      "wrong rows", n);
        }
      }
      ahead.Stop();
    }
  }
  {
    varnel::PrepareAhead destroyedWhileWorking;
    destroyedWhileWorking.Start(order, check, 3);
    (void)destroyedWhileWorking.Take(order[0].graphic, order[0].path);
  }
  if (failures == 0) std::printf("every take gave its picture's rows and verdict\n");
  return failures == 0 ? 0 : 1;
}
