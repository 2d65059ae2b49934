// The file system of instalador_slowclose, the benchmark's build of the installer (app/main.cpp
// linked with this in place of app/RunFileSystem.cpp): the system's own, every file's close
// made to cost bench::kCloseDelay, as an antivirus scanning at each close would.
#define VARNEL_SLOW_CLOSE_FILE_SYSTEM
#include "bench/SlowClose.h"

#include "app/RunFileSystem.h"
#include "platform/Native.h"

namespace {

// The system's file system, held for the wrapper that forwards to it.
struct Held {
  std::unique_ptr<platform::FileSystem> system;
};

class SlowSystem : private Held, public bench::SlowCloseFileSystem {
 public:
  explicit SlowSystem(std::unique_ptr<platform::FileSystem> native)
      : Held{std::move(native)}, SlowCloseFileSystem(*Held::system, bench::kCloseDelay) {}
};

}  // namespace

namespace varnel {

std::unique_ptr<platform::FileSystem> MakeRunFileSystem() {
  bench::FineTimers();
  return std::make_unique<SlowSystem>(platform::MakeNativeFileSystem());
}

}  // namespace varnel
