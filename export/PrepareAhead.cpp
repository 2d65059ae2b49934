#include "export/PrepareAhead.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace varnel {

namespace {

// The same picture: the same stored bytes and packed rows (the store keeps each picture once).
bool Same(const forms::TGraphic& a, const forms::TGraphic& b) {
  return a.packedRows.data() == b.packedRows.data() && a.rowBytes == b.rowBytes &&
         a.bytes.data() == b.bytes.data() && a.bytes.size() == b.bytes.size();
}

}  // namespace

// Buffers given back, oldest first, within a few pictures' and a few MiB's worth: enough for
// the pictures in flight to find one of their size (a routine's pictures mostly share a few
// sizes) without holding memory a run does not need.
class PrepareAhead::Spares {
 public:
  static constexpr std::size_t kMostBuffers = kPicturesAhead + 4;
  static constexpr std::size_t kMostBytes = 1u << 20;

  // A buffer of `size` bytes: the smallest kept one that holds them, or a new one.
  std::unique_ptr<Buffer> Take(std::size_t size) {
    {
      const MutexLock hold(mutex_);
      auto best = kept_.end();
      for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if ((*it)->Capacity() >= size &&
            (best == kept_.end() || (*it)->Capacity() < (*best)->Capacity()))
          best = it;
      if (best != kept_.end()) {
        std::unique_ptr<Buffer> buffer = std::move(*best);
        kept_.erase(best);
        bytes_ -= buffer->Capacity();
        buffer->Resize(size);
        return buffer;
      }
    }
    // Rounded up to whole pages, so that a picture a little larger finds it too.
    constexpr std::size_t kPage = 4096;
    auto buffer = std::make_unique<Buffer>((size + kPage - 1) / kPage * kPage);
    buffer->Resize(size);
    return buffer;
  }

  void Give(Buffer* buffer) {
    std::unique_ptr<Buffer> given(buffer);
    const MutexLock hold(mutex_);
    if (given->Capacity() > kMostBytes) return;
    bytes_ += given->Capacity();
    kept_.push_back(std::move(given));
    while (kept_.size() > kMostBuffers || bytes_ > kMostBytes) {
      bytes_ -= kept_.front()->Capacity();
      kept_.pop_front();
    }
  }

 private:
  Mutex mutex_;
  std::deque<std::unique_ptr<Buffer>> kept_ GUARDED_BY(mutex_);
  std::size_t bytes_ GUARDED_BY(mutex_) = 0;
};

PrepareAhead::PrepareAhead(Prepare prepare)
    : prepare_(prepare), spares_(std::make_shared<Spares>()) {}

void PrepareAhead::Start(const std::vector<ComingWrite>& coming, Check check,
                         std::size_t checkers) {
  Stop();
  const MutexLock lock(mutex_);
  check_ = std::move(check);
  for (const ComingWrite& write : coming)
    if (check_ || write.graphic.Packed()) coming_.push_back(write);
  // How many writes of each write's picture follow it, counted from the end.
  usesLeft_.assign(coming_.size(), 1);
  {
    std::unordered_map<const std::uint8_t*, std::size_t> later;
    for (std::size_t i = coming_.size(); i-- > 0;) {
      if (!coming_[i].graphic.Packed()) continue;
      const auto [it, first] = later.try_emplace(coming_[i].graphic.packedRows.data(), i);
      if (!first) {
        usesLeft_[i] = usesLeft_[it->second] + 1;
        it->second = i;
      }
    }
  }
  state_.assign(coming_.size(), State::kOpen);
  given_.assign(coming_.size(), Taken());
  stop_ = false;
  const std::size_t threads =
      std::min(check_ ? std::max<std::size_t>(checkers, 1) : 1, coming_.size());
  // A thread that cannot be started (no memory left for its stack) is done without: the
  // writer prepares and checks what no thread takes.
  try {
    for (std::size_t lane = 1; lane <= threads; ++lane)
      workers_.emplace_back([this, lane] { Work(lane); });
  } catch (const std::system_error&) {
  }
}

void PrepareAhead::Stop() {
  const MutexLock lock(mutex_);
  StopLocked();
}

void PrepareAhead::StopLocked() {
  stop_ = true;
  changed_.notify_all();
  if (!workers_.empty()) {
    {
      const MutexUnlock unlocked(mutex_);
      for (std::thread& worker : workers_) worker.join();
    }
    workers_.clear();
  }
  kept_.clear();
  keptBytes_ = 0;
  check_ = nullptr;
  coming_.clear();
  usesLeft_.clear();
  state_.clear();
  given_.clear();
  claimed_ = taken_ = bytesAhead_ = 0;
}

PrepareAhead::Prepared PrepareAhead::PrepareUnlocked(std::size_t index) {
  const forms::TGraphic& graphic = coming_[index].graphic;
  const std::uint8_t* const key = graphic.packedRows.data();
  auto known = kept_.find(key);
  // Another thread is preparing this picture: its file is waited for rather than made twice.
  while (known != kept_.end() && !known->second.file && !stop_) {
    ++preparersWaiting_;
    mutex_.Wait(changed_);
    --preparersWaiting_;
    known = kept_.find(key);
  }
  if (stop_) return nullptr;
  if (known != kept_.end() && Same(known->second.graphic, graphic)) {
    Prepared file = known->second.file;
    // Taken by the last write that needs it: nothing more to keep it for.
    if (--known->second.usesLeft == 0) {
      keptBytes_ -= graphic.FileSize();
      kept_.erase(known);
    }
    return file;
  }
  // Marked as being prepared (unless a different picture shares the key, which the store
  // never makes: then it is simply prepared and not kept).
  const bool marked = known == kept_.end();
  if (marked) kept_.emplace(key, Kept{graphic, nullptr});
  Prepared file;
  {
    const MutexUnlock unlocked(mutex_);
    try {
      // Once the last write of the picture lets it go, the buffer serves a later picture.
      std::shared_ptr<Buffer> made(spares_->Take(graphic.FileSize()).release(),
                                   [spares = spares_](Buffer* given) { spares->Give(given); });
      if (prepare_ != nullptr) {
        prepare_(graphic, made->Bytes());
      } else {
        std::copy(graphic.bytes.begin(), graphic.bytes.end(), made->Bytes().begin());
        forms::UnpackRows(graphic, made->Bytes().subspan(graphic.bytes.size()));
      }
      file = std::move(made);
    } catch (const std::exception&) {
      // Left null: the writer prepares it again and reports the error where it belongs.
    }
  }
  if (marked) {
    // A stop clears the marks only once the threads have ended, so the mark is still there.
    const auto mark = kept_.find(key);
    if (file && usesLeft_[index] > 1 && keptBytes_ + graphic.FileSize() <= kKeptBytes) {
      mark->second.file = file;
      mark->second.usesLeft = usesLeft_[index] - 1;
      keptBytes_ += graphic.FileSize();
    } else {
      // Not kept: a later write of it prepares it again.
      kept_.erase(mark);
    }
    if (preparersWaiting_ != 0) changed_.notify_all();
  }
  return file;
}

bool PrepareAhead::MayBegin() const {
  if (claimed_ == coming_.size()) return false;
  if (claimed_ == taken_) return true;
  return claimed_ - taken_ < kPicturesAhead &&
         bytesAhead_ + coming_[claimed_].graphic.FileSize() <= kBytesAhead;
}

void PrepareAhead::PrepareNext(std::size_t lane) {
  const std::size_t index = claimed_++;
  state_[index] = State::kBusy;
  // The order stays as it is while anyone prepares: a stop clears it only once the threads
  // have ended, and the writer never prepares and stops at once.
  const ComingWrite& write = coming_[index];
  bytesAhead_ += write.graphic.FileSize();
  Taken given;
  given.given = true;
  if (check_) {
    const MutexUnlock unlocked(mutex_);
    try {
      given.verdict = CheckUnlocked(write, lane);
    } catch (const std::exception&) {
      given.given = false;  // the writer meets the error itself
    }
  }
  // A file already right is not written, so it is not prepared either.
  if (given.given && given.verdict != Verdict::kRight && write.graphic.Packed()) {
    given.file = PrepareUnlocked(index);
    given.given = given.file != nullptr;
  }
  // A stop meanwhile is clearing everything once the threads end; only a thread can be here
  // then.
  if (stop_) return;
  given_[index] = std::move(given);
  state_[index] = State::kDone;
}

void PrepareAhead::Work(std::size_t lane) {
  const MutexLock lock(mutex_);
  while (true) {
    if (!stop_ && claimed_ < coming_.size() && !MayBegin()) {
      ++workersWaiting_;
      while (!(stop_ || claimed_ == coming_.size() || MayBegin())) mutex_.Wait(changed_);
      --workersWaiting_;
    }
    if (stop_ || claimed_ == coming_.size()) return;
    PrepareNext(lane);
    if (stop_) return;
    if (writerWaits_) changed_.notify_all();
  }
}

PrepareAhead::Taken PrepareAhead::Take(const forms::TGraphic& graphic, const std::string& path) {
  const MutexLock lock(mutex_);
  if (!check_ && !graphic.Packed()) return {};
  if (taken_ >= coming_.size() || !Same(coming_[taken_].graphic, graphic) ||
      coming_[taken_].path != path) {
    // Out of the expected order: no guessing, the rest is prepared by the writer.
    StopLocked();
    return {};
  }
  const std::size_t index = taken_;
  while (state_[index] != State::kDone) {
    if (state_[index] == State::kOpen || MayBegin()) {
      // Nobody has begun this one, or a thread is on it: preparing the next one here
      // rather than waiting.
      PrepareNext(kWriterLane);
    } else {
      writerWaits_ = true;
      while (!(state_[index] == State::kDone || MayBegin())) mutex_.Wait(changed_);
      writerWaits_ = false;
    }
  }
  Taken given = std::move(given_[index]);
  bytesAhead_ -= coming_[index].graphic.FileSize();
  ++taken_;
  // A waiting worker is woken when half the pictures ahead are free, not for every one taken.
  if (workersWaiting_ != 0 && claimed_ - taken_ <= kPicturesAhead / 2) changed_.notify_all();
  if (!given.given) StopLocked();
  return given;
}

}  // namespace varnel
