// Closes written files on a few threads of its own, so that the thread writing the pictures
// does not wait for each close. On Windows an antivirus scans a file when its handle is closed
// (1-10 ms a file), so 9,403 closes one after another cost 9-94 s; a few threads closing side
// by side while the writer goes on hide most of it. A close that fails (a network share
// reporting a deferred write error) is kept, with the ticket the file was handed over with, for
// whoever hands the files over to collect: the pool itself never touches the file system.
//
// Waking a thread costs more than a fast close (under Wine each wake is a round trip to the
// server), so the threads are woken a batch of files at a time: a sleeping thread is woken when
// the queue holds a whole batch, or when someone waits for closes still queued (not for those
// a thread is making). While the closes the
// threads make are fast (a local disk without an antivirus), the batch is larger, so the threads
// hardly ever wake; as soon as closes take long, it is small again. A thread awake takes
// files until the queue is empty, so when closes are slow the queue fills and wakes the others.
// The files handed over and not yet closed (waiting or being closed) are bounded: a writer
// faster than the closes waits for room, so the open handles stay few, and within the process's
// limit on them. The threads start with the first file handed over; where none can be started
// (no memory left for a stack), each file is closed as it is handed over.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/Mutex.h"
#include "platform/FileSystem.h"

namespace varnel {

class ClosePool {
 public:
  // A close that failed: the file's ticket and the close's error.
  struct Failed {
    std::size_t ticket = 0;
    platform::Status status;
  };

  // The run's pool: see docs/design/closing-off-the-writing-thread.md for how its threads,
  // bound and batch were chosen; with `mostOpen`, it holds no more files open at once than
  // that either.
  ClosePool();
  explicit ClosePool(std::size_t mostOpen);
  // `mostOpen`: files handed over and not yet closed; a batch is at most that many.
  ClosePool(std::size_t threads, std::size_t mostOpen, std::size_t batch);
  // Closes every file still queued, then ends the threads.
  ~ClosePool();
  ClosePool(const ClosePool&) = delete;
  ClosePool& operator=(const ClosePool&) = delete;

  // Hands `file` over to be closed on one of the pool's threads, waiting while the pool holds
  // as many files as it may. Returns the ticket a failure will carry (1, 2, ... in the order
  // handed over).
  std::size_t Close(std::unique_ptr<platform::File> file) EXCLUDES(mutex_);
  // The closes that failed since the last call; with `wait`, once every file handed over so far
  // has been closed.
  std::vector<Failed> TakeFailures(bool wait) EXCLUDES(mutex_);

 private:
  void Work() EXCLUDES(mutex_);

  const std::size_t threadCount_;
  const std::size_t mostOpen_;
  const std::size_t batch_;
  const std::size_t fastBatch_;  // the batch while closes are fast
  Mutex mutex_;
  std::condition_variable work_;  // a batch queued, someone waits, or the pool ends
  std::condition_variable room_;  // a file closed while the pool was full
  std::condition_variable done_;  // the last file handed over closed
  std::deque<std::pair<std::size_t, std::unique_ptr<platform::File>>> queue_ GUARDED_BY(mutex_);
  std::vector<Failed> failed_ GUARDED_BY(mutex_);
  std::atomic<std::size_t> failedCount_{0};     // failed_.size(), read without the mutex
  std::atomic<bool> fastCloses_{false};         // the latest closes were fast
  std::size_t handed_ GUARDED_BY(mutex_) = 0;   // files handed over
  std::size_t closed_ GUARDED_BY(mutex_) = 0;   // closes finished
  std::size_t waiting_ GUARDED_BY(mutex_) = 0;  // callers waiting for room or for the closes
  std::size_t working_ GUARDED_BY(mutex_) = 0;  // threads awake, taking files from the queue
  bool ending_ GUARDED_BY(mutex_) = false;
  bool started_ GUARDED_BY(mutex_) = false;  // the threads were started, as many as could be
  // Started holding the mutex; joined by the destructor, once the threads were told to end.
  std::vector<std::thread> threads_ GUARDED_BY(mutex_);
};

}  // namespace varnel
