#include "export/ClosePool.h"

namespace varnel {

ClosePool::ClosePool(std::size_t threads, std::size_t queued)
    : threadCount_(threads == 0 ? 1 : threads), queued_(queued == 0 ? 1 : queued) {}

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
  room_.wait(hold, [this] { return queue_.size() < queued_; });
  const std::size_t ticket = ++handed_;
  queue_.emplace_back(ticket, std::move(file));
  hold.unlock();
  work_.notify_one();
  return ticket;
}

std::vector<ClosePool::Closed> ClosePool::Take(bool wait) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (wait) done_.wait(hold, [this] { return closed_ == handed_; });
  std::vector<Closed> taken;
  taken.swap(finished_);
  return taken;
}

void ClosePool::Work() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    work_.wait(hold, [this] { return ending_ || !queue_.empty(); });
    // At the end the queue is still emptied: every file handed over is closed.
    if (queue_.empty()) return;
    auto [ticket, file] = std::move(queue_.front());
    queue_.pop_front();
    hold.unlock();
    room_.notify_one();
    Closed closed{ticket, file->Close()};
    file.reset();
    hold.lock();
    finished_.push_back(std::move(closed));
    ++closed_;
    done_.notify_all();
  }
}

}  // namespace varnel
