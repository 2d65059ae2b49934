// A mutex and its scoped lock that Clang's thread-safety analysis knows (base/ThreadAnnotations.h):
// libstdc++'s std::mutex carries no capability attribute, so members guarded by one cannot be
// checked. These are std::mutex and std::timed_mutex with the attributes added, and nothing
// else: the same locks, the same costs. A condition variable stays std::condition_variable;
// waiting on it goes through the mutex (Mutex::Wait), which the waiter holds before and after.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/ThreadAnnotations.h"

namespace varnel {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }
  // Takes the mutex if nobody holds it; whether it did.
  bool TryLock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

  // Waits until `changed` is notified (or wakes spuriously): the mutex is given up while it
  // waits and held again when it returns, as std::condition_variable::wait does.
  void Wait(std::condition_variable& changed) REQUIRES(this) {
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    changed.wait(held);
    // Still held: the caller gives it up.
    held.release();
  }

 private:
  std::mutex mutex_;
};

// A mutex that can also be waited for a while only (std::timed_mutex).
class CAPABILITY("mutex") TimedMutex {
 public:
  TimedMutex() = default;
  TimedMutex(const TimedMutex&) = delete;
  TimedMutex& operator=(const TimedMutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }
  // Takes the mutex if it can within `patience`; whether it did.
  bool TryLockFor(std::chrono::milliseconds patience) TRY_ACQUIRE(true) {
    return mutex_.try_lock_for(patience);
  }

 private:
  std::timed_mutex mutex_;
};

// Marks a MutexLock made for a mutex its caller holds already.
struct AdoptLock {};
inline constexpr AdoptLock kAdoptLock{};

// Holds a Mutex (or TimedMutex) from its making to its end, as std::lock_guard does; it may be
// given up before its end (Unlock) and taken again (Lock).
template <class M>
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(M& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  // For a mutex already held: its end gives it up.
  MutexLock(M& mutex, AdoptLock) REQUIRES(mutex) : mutex_(mutex) {}
  ~MutexLock() RELEASE() {
    if (held_) mutex_.Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() RELEASE() {
    held_ = false;
    mutex_.Unlock();
  }
  void Lock() ACQUIRE() {
    mutex_.Lock();
    held_ = true;
  }

 private:
  M& mutex_;
  bool held_ = true;
};

// Gives a held mutex up for its scope and takes it again at its end, also when an exception
// leaves the scope: the work between is done without holding it.
template <class M>
class SCOPED_CAPABILITY MutexUnlock {
 public:
  explicit MutexUnlock(M& mutex) RELEASE(mutex) : mutex_(mutex) { mutex_.Unlock(); }
  // Ending the scope ends the giving up: the mutex is held again.
  ~MutexUnlock() RELEASE() { mutex_.Lock(); }
  MutexUnlock(const MutexUnlock&) = delete;
  MutexUnlock& operator=(const MutexUnlock&) = delete;

 private:
  M& mutex_;
};

}  // namespace varnel
