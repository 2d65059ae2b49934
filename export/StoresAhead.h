// Loads the sheets' picture stores ahead of the sheets, on a thread of its own. Loading a store
// checks its checksum and every picture record and unpacks its reference rows (up to 5 MiB);
// done when the sheet is created, that work would sit on the writing thread between two
// sheets' writes. Here the next sheet's store is loaded while the one before it writes, on the
// second core, and the first one while the run prepares its folders.
//
// Only one store is loaded ahead of the ones taken, so at most one more store's reference rows
// are held than without loading ahead. A store asked for out of the expected order is loaded on
// the asking thread, as if there were no loading ahead; so is every store after it. A store
// that fails to load raises the same error when taken as it would have raised loaded there.
// Where no thread can be started (no memory left for its stack), every store is loaded when
// taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/Mutex.h"
#include "store/PictureStore.h"

namespace varnel {

class StoresAhead {
 public:
  // Loads the store of a name, or raises why it cannot.
  using Loader = std::function<PictureStore(std::string_view name)>;

  // Begins loading the first of `names` at once. `load` runs on the thread of its own for the
  // stores loaded ahead, and on the caller's in Take otherwise.
  StoresAhead(std::vector<std::string> names, Loader load);
  StoresAhead(const StoresAhead&) = delete;
  StoresAhead& operator=(const StoresAhead&) = delete;
  // Waits for a load in progress to end, and drops what was loaded and not taken.
  ~StoresAhead();

  // The store of `name`: when it is the next of the order, the one loaded ahead (waited for
  // while it loads), after which the next one is begun; otherwise loaded here. Raises its load
  // error.
  PictureStore Take(std::string_view name) EXCLUDES(mutex_);

  // How many stores Take handed over from loading ahead.
  std::size_t TakenAhead() const EXCLUDES(mutex_);

 private:
  void Work() EXCLUDES(mutex_);

  const std::vector<std::string> names_;
  const Loader load_;
  mutable Mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ GUARDED_BY(mutex_) = 0;  // the index of the store Take expects next
  bool begun_ GUARDED_BY(mutex_) = false;    // the thread has begun loading names_[next_]
  bool ready_ GUARDED_BY(mutex_) = false;    // it has ended: store_ or error_ holds the outcome
  bool stop_ GUARDED_BY(mutex_) = false;     // no more loading ahead
  std::optional<PictureStore> store_ GUARDED_BY(mutex_);
  std::exception_ptr error_ GUARDED_BY(mutex_);
  std::size_t takenAhead_ GUARDED_BY(mutex_) = 0;
  std::thread worker_;
};

}  // namespace varnel
