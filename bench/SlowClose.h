// The slow-close mode of the benchmarks: every file's close costs a fixed delay after the
// system's close, the way an antivirus on Windows scans a file when its handle is closed
// (published measurements of Windows Defender: 1-10 ms a close). The floor (write_floor
// --close-delay) sleeps the same after each close, so the two are compared on equal terms.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
// After windows.h: the timer functions of winmm.
#include <timeapi.h>
#endif

namespace bench {

// What each close costs in slow-close mode.
inline constexpr std::chrono::microseconds kCloseDelay{2000};

// Windows sleeps in steps of its timer's period, 15.6 ms unless a program asks for less: asks
// for 1 ms, so that a 2 ms delay is about 2 ms. Nothing elsewhere.
inline void FineTimers() {
#ifdef _WIN32
  timeBeginPeriod(1);
#endif
}

inline void CloseDelay(std::chrono::microseconds delay) {
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
}

}  // namespace bench

#ifdef VARNEL_SLOW_CLOSE_FILE_SYSTEM
#include "platform/FileSystem.h"

namespace bench {

// Forwards to another file system; every file it creates costs `delay` more at its close.
class SlowCloseFileSystem : public platform::FileSystemWrapper {
 public:
  SlowCloseFileSystem(platform::FileSystem& target, std::chrono::microseconds delay)
      : FileSystemWrapper(target), delay_(delay) {}

  platform::Status CreateFile(const std::string& path, bool mustBeNew,
                              std::unique_ptr<platform::File>& file) override {
    std::unique_ptr<platform::File> inner;
    platform::Status created = target().CreateFile(path, mustBeNew, inner);
    if (created.ok())
      file = std::make_unique<SlowFile>(std::move(inner), delay_);
    else
      file.reset();
    return created;
  }

 private:
  class SlowFile : public platform::File {
   public:
    SlowFile(std::unique_ptr<platform::File> inner, std::chrono::microseconds delay)
        : inner_(std::move(inner)), delay_(delay) {}
    platform::Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
      return inner_->WriteParts(parts);
    }
    platform::Status Flush() override { return inner_->Flush(); }
    platform::Status Close() override {
      platform::Status closed = inner_->Close();
      CloseDelay(delay_);
      return closed;
    }

   private:
    std::unique_ptr<platform::File> inner_;
    std::chrono::microseconds delay_;
  };

  std::chrono::microseconds delay_;
};

}  // namespace bench
#endif
