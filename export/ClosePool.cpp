#include "export/ClosePool.h"

namespace varnel {

namespace {

// Measured with install_vs_tar's slow-close mode; see docs/ARCHITECTURE.md.
constexpr std::size_t kThreads = 4;
constexpr std::size_t kQueued = 64;
constexpr std::size_t kBatch = 8;

}  // namespace

ClosePool::ClosePool() : ClosePool(kThreads, kQueued, kBatch) {}

ClosePool::ClosePool(std::size_t threads, std::size_t queued, std::size_t batch)
    : threadCount_(threads == 0 ? 1 : threads),
      queued_(queued == 0 ? 1 : queued),
      batch_(batch == 0        ? 1
             : batch > queued_ ? queued_
                               : batch) {}

ClosePool::~ClosePool() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t ClosePool::Close(std::unique_ptr<platform::File> file) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (threads_.empty()) {
    threads_.reserve(threadCount_);
    for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
  }
  if (queue_.size() >= queued_) {
    ++waiting_;
    work_.notify_all();
    room_.wait(hold, [this] { return queue_.size() < queued_; });
    --waiting_;
  }
  const std::size_t ticket = ++handed_;
  queue_.emplace_back(ticket, std::move(file));
  const bool wake = queue_.size() % batch_ == 0;
  hold.unlock();
  if (wake) work_.notify_one();
  return ticket;
}

std::vector<ClosePool::Failed> ClosePool::TakeFailures(bool wait) {
  if (!wait && failedCount_.load(std::memory_order_acquire) == 0) return {};
  std::unique_lock<std::mutex> hold(mutex_);
  if (wait && closed_ != handed_) {
    ++waiting_;
    work_.notify_all();
    done_.wait(hold, [this] { return closed_ == handed_; });
    --waiting_;
  }
  std::vector<Failed> taken;
  taken.swap(failed_);
  failedCount_.store(0, std::memory_order_release);
  return taken;
}

void ClosePool::Work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    work_.wait(hold, [this] {
      return ending_ || queue_.size() >= batch_ || (!queue_.empty() && waiting_ > 0);
    });
    // At the end the queue is still emptied: every file handed over is closed.
    if (queue_.empty()) return;
    while (!queue_.empty()) {
      auto [ticket, file] = std::move(queue_.front());
      queue_.pop_front();
      if (waiting_ > 0) room_.notify_one();
      hold.unlock();
      platform::Status status = file->Close();
      file.reset();
      hold.lock();
      if (!status.ok()) {
        failed_.push_back({ticket, std::move(status)});
        failedCount_.store(failed_.size(), std::memory_order_release);
      }
      if (++closed_ == handed_ && waiting_ > 0) done_.notify_all();
    }
  }
}

}  // namespace varnel
