// Writes the seeds of a picture check's fuzz target: the whole file of every distinct picture of
// one encoding ("bmp" or "jpeg") in the given stores, each named by its store and its place
// there.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "store/Picture.h"
#include "store/PictureStore.h"

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (argc < 4 || (kind != "bmp" && kind != "jpeg")) {
    std::fprintf(stderr, "usage: fuzz_seeds bmp|jpeg FOLDER STORE...\n");
    return 2;
  }
  const std::string folder = argv[2];
  const auto wanted =
      kind == "bmp" ? forms::TPictureEncoding::kBitmap : forms::TPictureEncoding::kJpeg;
  try {
    for (int a = 3; a < argc; ++a) {
      std::ifstream in(argv[a], std::ios::binary);
      if (!in) throw forms::Exception(std::string("cannot read ") + argv[a]);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      const varnel::PictureStore store = varnel::PictureStore::Load(bytes, argv[a]);
      std::set<std::uint32_t> written;  // pictures with identical files share their offset
      std::vector<std::uint8_t> scratch;
      for (const varnel::StoredPicture& p : store.Pictures()) {
        if (p.graphic.encoding != wanted || !written.insert(p.offset).second) continue;
        const auto file = forms::FileBytes(p.graphic, scratch);
        const std::string path = folder + "/" + std::to_string(a) + "-" + std::to_string(p.offset);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        if (!out) throw forms::Exception("cannot write " + path);
      }
    }
  } catch (const forms::Exception& error) {
    std::fprintf(stderr, "fuzz_seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
