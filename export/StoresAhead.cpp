#include "export/StoresAhead.h"

#include <system_error>
#include <utility>

#include "platform/Text.h"

namespace varnel {

StoresAhead::StoresAhead(std::vector<std::string> names, Loader load)
    : names_(std::move(names)), load_(std::move(load)) {
  if (names_.empty()) return;
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    // No thread to be had (no memory for its stack): every store is loaded when taken.
    stop_ = true;
  }
}

StoresAhead::~StoresAhead() {
  {
    const MutexLock hold(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void StoresAhead::Work() {
  MutexLock hold(mutex_);
  for (;;) {
    // The store before is taken (or there is none): the next one is begun.
    while (!(stop_ || next_ >= names_.size() || !begun_)) mutex_.Wait(changed_);
    if (stop_ || next_ >= names_.size()) return;
    begun_ = true;
    const std::string name = names_[next_];
    hold.Unlock();
    std::optional<PictureStore> store;
    std::exception_ptr error;
    try {
      store.emplace(load_(name));
    } catch (...) {
      error = std::current_exception();
    }
    hold.Lock();
    store_ = std::move(store);
    error_ = error;
    ready_ = true;
    changed_.notify_all();
  }
}

PictureStore StoresAhead::Take(std::string_view name) {
  MutexLock hold(mutex_);
  if (stop_ || next_ >= names_.size() || !platform::EqualsIgnoreAsciiCase(names_[next_], name)) {
    // Not what was expected: no guessing, this one and the rest are loaded when asked for.
    stop_ = true;
    changed_.notify_all();
    hold.Unlock();
    return load_(name);
  }
  // Take comes only after the thread has begun the store or will begin it now.
  while (!ready_) mutex_.Wait(changed_);
  std::optional<PictureStore> store = std::move(store_);
  const std::exception_ptr error = error_;
  store_.reset();
  error_ = nullptr;
  ready_ = false;
  begun_ = false;
  ++next_;
  ++takenAhead_;
  changed_.notify_all();
  hold.Unlock();
  if (error) std::rethrow_exception(error);
  return std::move(*store);
}

std::size_t StoresAhead::TakenAhead() const {
  const MutexLock hold(mutex_);
  return takenAhead_;
}

}  // namespace varnel
