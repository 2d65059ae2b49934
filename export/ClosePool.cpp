#include "export/ClosePool.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>

namespace varnel {

namespace {

// Measured with install_vs_tar's slow-close mode; see
// docs/design/closing-off-the-writing-thread.md. The bound is 64 files waiting and 4 in the
// hands of each thread.
constexpr std::size_t kThreads = 8;
constexpr std::size_t kMostOpen = 96;
constexpr std::size_t kBatch = 8;
// A close that takes less than this costs less than waking a thread for it: while closes are
// that fast a sleeping thread is woken only for a larger batch.
constexpr std::chrono::microseconds kFastClose{100};
constexpr std::size_t kFastBatch = 48;

}  // namespace

ClosePool::ClosePool() : ClosePool(kThreads, kMostOpen, kBatch) {}

ClosePool::ClosePool(std::size_t mostOpen)
    : ClosePool(kThreads, std::min(mostOpen, kMostOpen), kBatch) {}

ClosePool::ClosePool(std::size_t threads, std::size_t mostOpen, std::size_t batch)
    : threadCount_(threads == 0 ? 1 : threads),
      mostOpen_(mostOpen == 0 ? 1 : mostOpen),
      batch_(batch == 0          ? 1
             : batch > mostOpen_ ? mostOpen_
                                 : batch),
      fastBatch_(std::max(batch_, std::min(kFastBatch, mostOpen_ / 2))) {}

ClosePool::~ClosePool() {
  {
    const MutexLock hold(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t ClosePool::Close(std::unique_ptr<platform::File> file) {
  MutexLock hold(mutex_);
  if (!started_) {
    started_ = true;
    // As many threads as can be started: one that cannot (no memory for its stack) is done
    // without.
    try {
      threads_.reserve(threadCount_);
      for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  if (threads_.empty()) {
    // No thread at all: the file is closed here, now.
    const std::size_t ticket = ++handed_;
    hold.Unlock();
    platform::Status status = file->Close();
    file.reset();
    hold.Lock();
    if (!status.ok()) {
      failed_.push_back({ticket, std::move(status)});
      failedCount_.store(failed_.size(), std::memory_order_release);
    }
    ++closed_;
    return ticket;
  }
  if (handed_ - closed_ >= mostOpen_) {
    ++waiting_;
    if (!queue_.empty()) work_.notify_all();
    while (handed_ - closed_ >= mostOpen_) mutex_.Wait(room_);
    --waiting_;
  }
  const std::size_t ticket = ++handed_;
  queue_.emplace_back(ticket, std::move(file));
  // While the closes are fast, a thread already awake empties the queue before it sleeps
  // again: another one is woken only while none is, or while closes are slow.
  const bool fast = fastCloses_.load(std::memory_order_relaxed);
  const bool wake = queue_.size() % (fast ? fastBatch_ : batch_) == 0 && (!fast || working_ == 0);
  hold.Unlock();
  if (wake) work_.notify_one();
  return ticket;
}

std::vector<ClosePool::Failed> ClosePool::TakeFailures(bool wait) {
  if (!wait && failedCount_.load(std::memory_order_acquire) == 0) return {};
  MutexLock hold(mutex_);
  if (wait && closed_ != handed_) {
    ++waiting_;
    // Only files still queued need a thread woken; those in the threads' hands are being
    // closed already. One thread for what one thread takes at a time.
    if (queue_.size() > std::max<std::size_t>(batch_ / 2, 1) * (working_ + 1))
      work_.notify_all();
    else if (!queue_.empty() && working_ == 0)
      work_.notify_one();
    while (closed_ != handed_) mutex_.Wait(done_);
    --waiting_;
  }
  std::vector<Failed> taken;
  taken.swap(failed_);
  failedCount_.store(0, std::memory_order_release);
  return taken;
}

void ClosePool::Work() {
  // A thread takes a few files at a time (half a batch), so that the threads and the writer
  // meet on the mutex seldom, while slow closes still spread over every thread.
  const std::size_t take = batch_ / 2 == 0 ? 1 : batch_ / 2;
  std::vector<std::pair<std::size_t, std::unique_ptr<platform::File>>> taken;
  std::vector<Failed> failed;
  MutexLock hold(mutex_);
  for (;;) {
    while (!(ending_ || queue_.size() >= batch_ || (!queue_.empty() && waiting_ > 0)))
      mutex_.Wait(work_);
    // At the end the queue is still emptied: every file handed over is closed.
    if (queue_.empty()) return;
    ++working_;
    while (!queue_.empty()) {
      while (!queue_.empty() && taken.size() < take) {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      hold.Unlock();
      const auto start = std::chrono::steady_clock::now();
      for (auto& [ticket, file] : taken) {
        if (platform::Status status = file->Close(); !status.ok())
          failed.push_back({ticket, std::move(status)});
        file.reset();
      }
      // What these closes took decides how soon the next ones wake a thread.
      fastCloses_.store(std::chrono::steady_clock::now() - start < kFastClose * taken.size(),
                        std::memory_order_relaxed);
      hold.Lock();
      for (Failed& one : failed) failed_.push_back(std::move(one));
      failedCount_.store(failed_.size(), std::memory_order_release);
      closed_ += taken.size();
      taken.clear();
      failed.clear();
      if (waiting_ > 0) {
        room_.notify_all();
        if (closed_ == handed_) done_.notify_all();
      }
    }
    --working_;
  }
}

}  // namespace varnel
