// Prepares the files of the pictures a routine is about to write (their packed pixel rows
// unpacked, put together with their headers into the file's bytes) on a thread of its own, a
// few pictures ahead of the writes. Unpacking costs about as much as writing the files, so on
// two cores the two overlap and a run takes about the time of its writes alone. The files are
// still written one by one, in order, on the calling thread. A writer that would wait helps
// instead: it prepares the next picture nobody has begun, which is the one it needs when the
// thread fell behind or the system gave it no processor. A routine writes most pictures into
// two or three folders in a row, and some again further on: each picture is prepared once for
// the routine, its file kept from its first write to its last (within a bound on the bytes
// kept so), and a picture that one thread is preparing is waited for by another that needs it.
//
// Given a check (a repair), what stands at every write's path is first compared with the file
// the write would make, on whichever thread takes that write; the writer takes the verdict,
// and a file is prepared only for the writes whose file is not already right there. A check
// mostly waits (a file opened, read and closed: on Windows the antivirus looks at each open,
// under Wine each step is a round trip to its server, on a file server each is one over the
// network), so several threads check at once, each taking the next write not yet begun.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Mutex.h"
#include "store/Picture.h"

namespace varnel {

// A write a routine is about to make: its picture and its path as the routine composes it.
struct ComingWrite {
  forms::TGraphic graphic;
  std::string path;
};

class PrepareAhead {
 public:
  // Fills `file`, graphic.FileSize() bytes, with the file of a packed picture; raises when the
  // picture is damaged. Without one, the stored bytes followed by the unpacked rows.
  using Prepare = void (*)(const forms::TGraphic& graphic, std::span<std::uint8_t> file);

  explicit PrepareAhead(Prepare prepare = nullptr);
  PrepareAhead(const PrepareAhead&) = delete;
  PrepareAhead& operator=(const PrepareAhead&) = delete;
  ~PrepareAhead() { Stop(); }

  // What stands at a write's path, compared with the file the write would make.
  enum class Verdict : std::uint8_t {
    kUnknown,  // not looked at, or the look failed: the writer looks itself
    kRight,    // the same bytes stand there
    kWrong,    // something else stands there, or nothing
  };
  // Compares what stands at the write's path with the file it would make. Called on one of
  // the threads, lanes 1 to `checkers`, each lane always on the same thread, or, when the
  // writer helps, on the writer's thread (kWriterLane); calls in different lanes may overlap.
  // Raising is like preparing that failed.
  using Check = std::function<Verdict(const ComingWrite& write, std::size_t lane)>;
  static constexpr std::size_t kWriterLane = 0;

  // Starts preparing the packed ones among `coming`, in this order, on one thread, or with
  // `check` checking all of them on `checkers` threads and preparing the packed ones not
  // already right; ends an earlier start. Threads that cannot be started are done without:
  // the writer prepares and checks what no thread takes.
  void Start(const std::vector<ComingWrite>& coming, Check check = nullptr,
             std::size_t checkers = 1) EXCLUDES(mutex_);
  // Ends the preparing and drops whatever was prepared and not taken.
  void Stop() EXCLUDES(mutex_);

  // A prepared file, shared by the writes of one picture into further folders. Not zeroed
  // first: preparing writes every byte. Its memory is used again for a later picture once the
  // last write of this one let it go (see Spares), so a run does not allocate, fault in and give
  // back a buffer for every picture.
  class Buffer {
   public:
    explicit Buffer(std::size_t size)
        : bytes_(new std::uint8_t[size]), size_(size), capacity_(size) {}
    std::span<std::uint8_t> Bytes() { return {bytes_.get(), size_}; }
    std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }
    std::size_t Capacity() const { return capacity_; }
    // Holds `size` bytes from now on, at most its capacity.
    void Resize(std::size_t size) { size_ = size; }

   private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
    std::size_t capacity_;
  };
  using Prepared = std::shared_ptr<const Buffer>;
  // The buffers let go of, kept for the next pictures; shared with the deleters of the prepared
  // files, which may outlive the PrepareAhead.
  class Spares;
  struct Taken {
    // The prepared file of a packed picture; null when the picture is not packed, when the
    // verdict is kRight, or when nothing was given.
    Prepared file;
    Verdict verdict = Verdict::kUnknown;
    // Whether anything was prepared ahead for this write.
    bool given = false;
  };
  // What was prepared for the write of `graphic` to `path` when it is the next write of the
  // order (a packed picture's, or any with a check): ready, or waited for while the thread
  // prepares it, or prepared here when the thread has not begun it. Nothing is given when it
  // is not the next one, or when preparing it failed: then the caller prepares and checks it
  // itself (and meets the error itself), and nothing more is prepared ahead. Nor for a picture
  // that is not packed when there is no check (nothing to prepare; the order goes on).
  Taken Take(const forms::TGraphic& graphic, const std::string& path) EXCLUDES(mutex_);

 private:
  void Work(std::size_t lane) EXCLUDES(mutex_);
  // Ends the threads (the mutex let go while they end) and clears the order.
  void StopLocked() REQUIRES(mutex_);
  // Whether one more picture may be begun ahead of the writer.
  bool MayBegin() const REQUIRES(mutex_);
  // Begins write `claimed_`, prepares (and checks) it in `lane` with the lock let go
  // meanwhile, and keeps what it gave.
  void PrepareNext(std::size_t lane) REQUIRES(mutex_);
  // The file of write `index`'s picture: the one kept for it, or the one another thread is
  // preparing (waited for), or prepared now with the lock let go meanwhile; null when preparing
  // failed. Kept for the picture's next write in the order, when there is one and the bound
  // allows.
  Prepared PrepareUnlocked(std::size_t index) REQUIRES(mutex_);
  // Runs the check, with the mutex let go. The check is set before the threads start and
  // cleared only once they have ended, so it stays as it is while any thread prepares; that
  // rule is not one the analysis can follow.
  Verdict CheckUnlocked(const ComingWrite& write,
                        std::size_t lane) const NO_THREAD_SAFETY_ANALYSIS {
    return check_(write, lane);
  }

  // At most this many pictures, or this many bytes beyond the first, are begun ahead of the
  // writer, by all the threads together.
  static constexpr std::size_t kPicturesAhead = 16;
  static constexpr std::size_t kBytesAhead = 4u << 20;

  const Prepare prepare_;
  const std::shared_ptr<Spares> spares_;
  Mutex mutex_;
  std::condition_variable changed_;
  Check check_ GUARDED_BY(mutex_);
  // The writes of packed pictures (with a check, all), in order.
  std::vector<ComingWrite> coming_ GUARDED_BY(mutex_);
  // What each write was given once prepared, until the writer takes it.
  enum class State : std::uint8_t { kOpen, kBusy, kDone };
  std::vector<State> state_ GUARDED_BY(mutex_);
  std::vector<Taken> given_ GUARDED_BY(mutex_);
  // The pictures before it are begun, by a thread or the writer.
  std::size_t claimed_ GUARDED_BY(mutex_) = 0;
  std::size_t taken_ GUARDED_BY(mutex_) = 0;  // how many the writer has taken
  // The file bytes of the pictures begun and not taken.
  std::size_t bytesAhead_ GUARDED_BY(mutex_) = 0;
  // For each write, how many writes of its picture there are from it on, itself included.
  std::vector<std::size_t> usesLeft_ GUARDED_BY(mutex_);
  // The pictures being prepared (file still null) and those prepared and kept for their later
  // writes, by their packed rows (the store keeps each picture once). A kept file stays until
  // the preparing of each of those writes has taken it (they may take it in any order, on any
  // thread); the kept files hold at most kKeptBytes.
  struct Kept {
    forms::TGraphic graphic;
    Prepared file;
    std::size_t usesLeft = 0;  // the writes still to take it
  };
  static constexpr std::size_t kKeptBytes = 1u << 20;
  std::unordered_map<const std::uint8_t*, Kept> kept_ GUARDED_BY(mutex_);
  std::size_t keptBytes_ GUARDED_BY(mutex_) = 0;
  // Threads waiting for a picture another one prepares.
  std::size_t preparersWaiting_ GUARDED_BY(mutex_) = 0;
  bool stop_ GUARDED_BY(mutex_) = false;
  // Who sleeps on `changed_`: each side wakes the other only then, saving a system call a
  // picture.
  std::size_t workersWaiting_ GUARDED_BY(mutex_) = 0;
  bool writerWaits_ GUARDED_BY(mutex_) = false;
  // Started and ended only on the writer's thread (Start, Stop, Take), never by the threads.
  std::vector<std::thread> workers_;
};

}  // namespace varnel
