// Closes written files on a few threads of its own, so that the thread writing the pictures
// does not wait for each close. On Windows an antivirus scans a file when its handle is closed
// (1-10 ms a file), so 9,403 closes one after another cost 9-94 s; a few threads closing side
// by side while the writer goes on hide most of it. A close that fails (a network share
// reporting a deferred write error) is kept, with the ticket the file was handed over with, for
// whoever hands the files over to collect: the pool itself never touches the file system.
//
// The queue is bounded: a writer faster than the closes waits for room, so the open handles
// stay few. The threads start with the first file handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace varnel {

class ClosePool {
 public:
  // See "Closing off the writing thread" in docs/ARCHITECTURE.md for how these were chosen.
  static constexpr std::size_t kThreads = 4;
  static constexpr std::size_t kQueued = 64;

  // A close that has finished: the file's ticket and the close's outcome.
  struct Closed {
    std::size_t ticket = 0;
    platform::Status status;
  };

  explicit ClosePool(std::size_t threads = kThreads, std::size_t queued = kQueued);
  // Closes every file still queued, then ends the threads.
  ~ClosePool();
  ClosePool(const ClosePool&) = delete;
  ClosePool& operator=(const ClosePool&) = delete;

  // Hands `file` over to be closed on one of the pool's threads, waiting while the queue is
  // full. Returns the ticket its outcome will carry (1, 2, ... in the order handed over).
  std::size_t Close(std::unique_ptr<platform::File> file);
  // The closes finished since the last call, successes too, in no particular order; with
  // `wait`, after every file handed over so far has been closed.
  std::vector<Closed> Take(bool wait);

 private:
  void Work();

  const std::size_t threadCount_;
  const std::size_t queued_;
  std::mutex mutex_;
  std::condition_variable work_;  // a file queued, or the pool ends
  std::condition_variable room_;  // a file taken off the queue
  std::condition_variable done_;  // a close finished
  std::deque<std::pair<std::size_t, std::unique_ptr<platform::File>>> queue_;
  std::vector<Closed> finished_;
  std::size_t handed_ = 0;  // files handed over
  std::size_t closed_ = 0;  // closes finished
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace varnel
