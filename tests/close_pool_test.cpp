// The close pool: every file handed over closed exactly once, each failed close given back
// with its file's ticket.
#include "export/ClosePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"

namespace varnel {
namespace {

// The close pool closes every file handed over exactly once and gives back each failed
// close with its file's ticket, however many files it holds at once, however large its batch,
// whether the closes are fast or slow, and whether the caller waits with fewer files queued
// than a batch, with files still in the threads' hands, or with none handed over at all.
class ClosedFile : public platform::File {
 public:
  ClosedFile(std::atomic<int>& closes, std::chrono::microseconds delay, bool fails)
      : closes_(closes), delay_(delay), fails_(fails) {}
  platform::Status WriteParts(std::span<const std::span<const std::uint8_t>>) override {
    return {};
  }
  platform::Status Flush() override { return {}; }
  platform::Status Close() override {
    if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
    ++closes_;
    return fails_ ? platform::Status::Error(platform::SysError::kWriteFault, "deferred write")
                  : platform::Status();
  }

 private:
  std::atomic<int>& closes_;
  std::chrono::microseconds delay_;
  bool fails_;
};

TEST(ClosePool, ClosesEveryFileOnceAndGivesEachFailureItsTicket) {
  struct Case {
    std::size_t threads, mostOpen, batch, files;
    int delayMicroseconds;
    std::size_t failEvery;  // the tickets that are multiples of it fail; 0: none
    std::size_t waitEvery;  // the caller waits for the closes after this many; 0: only at the end
  };
  const Case cases[] = {
      {8, 96, 8, 0, 0, 0, 0},   {8, 96, 8, 3, 0, 2, 0},     {8, 96, 8, 500, 0, 7, 0},
      {8, 96, 8, 300, 0, 5, 5}, {8, 96, 8, 120, 300, 4, 0}, {8, 96, 8, 60, 300, 3, 7},
      {1, 1, 1, 40, 0, 3, 0},   {2, 4, 8, 80, 100, 6, 9},   {3, 96, 48, 200, 0, 11, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.mostOpen << " open, batch "
                                      << c.batch << ", " << c.files << " files, "
                                      << c.delayMicroseconds << " us, waits every " << c.waitEvery);
    std::atomic<int> closes{0};
    std::vector<std::size_t> failed;
    {
      ClosePool pool(c.threads, c.mostOpen, c.batch);
      for (std::size_t i = 1; i <= c.files; ++i) {
        const bool fails = c.failEvery != 0 && i % c.failEvery == 0;
        EXPECT_EQ(pool.Close(std::make_unique<ClosedFile>(
                      closes, std::chrono::microseconds(c.delayMicroseconds), fails)),
                  i);
        if (c.waitEvery != 0 && i % c.waitEvery == 0) {
          for (const ClosePool::Failed& one : pool.TakeFailures(/*wait=*/true))
            failed.push_back(one.ticket);
          EXPECT_EQ(closes.load(), static_cast<int>(i));
        }
      }
      for (const ClosePool::Failed& one : pool.TakeFailures(/*wait=*/true))
        failed.push_back(one.ticket);
      EXPECT_EQ(closes.load(), static_cast<int>(c.files));
    }
    EXPECT_EQ(closes.load(), static_cast<int>(c.files)) << "no file closed twice";
    std::sort(failed.begin(), failed.end());
    std::vector<std::size_t> expected;
    for (std::size_t i = 1; c.failEvery != 0 && i <= c.files; ++i)
      if (i % c.failEvery == 0) expected.push_back(i);
    EXPECT_EQ(failed, expected);
  }
}

}  // namespace
}  // namespace varnel
