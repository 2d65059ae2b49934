// Where the export primitives send their pictures. The primitives decide what is written and
// where (one code path); a sink carries it out. The file sink writes the files; the plan
// recorder lists every write in order, and may pass it on to another sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "export/ClosePool.h"
#include "export/PictureFile.h"
#include "export/PrepareAhead.h"
#include "platform/FileSystem.h"
#include "store/Picture.h"

namespace varnel {

// One write of a run, and who asked for it.
struct PlannedWrite {
  std::string sheet;      // form class of the sheet, e.g. "tbotoes1"
  std::string routine;    // export routine, e.g. "criarfundo"
  std::string primitive;  // "PairExport", "DirectSave" or "GraphicSave"
  std::string component;  // component name as stored
  std::string slot;       // "Picture", "Picture1" or "Picture2"
  std::string path;       // the path as composed, before the system normalises it
  std::size_t size = 0;   // bytes of the file
};

// What became of a write that did not fail.
enum class WriteOutcome {
  kWritten,       // the file was written
  kAlreadyRight,  // the file already held exactly these bytes and was left as it was
  // Another program held the file open: the new file waits beside it, at RestartPathOf(path),
  // and takes its place at the next restart of the computer.
  kAtRestart,
  // The write is under way: its outcome comes later from Landed, in the order of the writes.
  kPending,
  // Not made: an earlier write under way failed and stops the run here; Landed tells it.
  kNotMade,
};

// The outcome of a write that came back kPending: what a write gives, or the error it raised.
struct LandedWrite {
  PlannedWrite write;
  WriteOutcome outcome = WriteOutcome::kWritten;
  std::exception_ptr error;  // set when the write failed
};

// A write the sink reported written whose file then failed to close (a network share can
// report a deferred write error only then): the file, made new by the write, was deleted again
// (`removed` says why not, when it could not be), so the next run writes it.
struct FailedClose {
  PlannedWrite write;
  platform::Status why;
  platform::Status removed;
};

class PictureSink {
 public:
  virtual ~PictureSink() = default;
  virtual WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) = 0;
  // The writes about to come, in order: their pictures and paths (empty: none are known). A
  // hint: the writes themselves still decide what is written.
  virtual void Coming(const std::vector<ComingWrite>& writes) { (void)writes; }
  // The writes whose file failed to close since the last call. A sink that finishes its files
  // after Write returns (FileSink) says so here; with `wait`, once every file it wrote so far
  // is finished.
  virtual std::vector<FailedClose> Settle(bool wait) {
    (void)wait;
    return {};
  }
  // The outcomes of the pending writes known so far, in the order of the writes, each given
  // once. Outcomes not yet known stay pending; Settle with `wait` makes every one known.
  virtual std::vector<LandedWrite> Landed() { return {}; }
  // For a stop: the pending writes whose files are not yet in place are given up, leaving
  // nothing of theirs behind; their outcomes are never given. Those known stay for Landed.
  virtual void Abandon() {}
};

// Writes each picture to its path through a file system, the files of the coming packed
// pictures prepared ahead on a second thread (PrepareFile), which lives as long as the sink.
// A file made new is closed by the sink's ClosePool while the next ones are written; Settle
// collects the closes, deleting a file whose close failed. The file system is used only on
// the calling thread (in Write and Settle). A path written again while its earlier file is
// still being closed waits for that close first. With `repair`, a file that already holds
// exactly the bytes it would get is left as it is (not written, not replaced, its times kept):
// a repair of an intact tree writes nothing.
//
// A repair reads and compares the coming files ahead too, on kReadersAhead threads at once,
// each through a reader of the file system's own (FileSystem::OpenReader, asked at the first
// routine, so the file system must be confined by then and stay so), or on the calling thread
// when the writer helps; the writer then only takes each verdict. Reading is mostly waiting
// (an antivirus that looks at each open, a file server, Wine's round trips), so reads in
// flight at once finish sooner than one after another. A verdict read ahead is not used for a path
// this sink has written, replaced or deleted during the run (that may have happened after
// the read): such a path is read again on the calling thread. Without a reader everything
// is read on the calling thread, at the write.
//
// With `inUse` (a run that goes on past its failures), a file another program holds open is
// waited for and kept for the next restart as FilesInUse says. A file that waits for a restart
// from an earlier run (found by its name in the folder, listed at the sink's first write there)
// is given the bytes of every later write of its file too, so that the restart can never put
// an older file in place of the one the later run wrote.
//
// A file that replaces one standing at its path is written beside it and put in place in a
// batch (see Replacement): the batch's files are flushed together once it keeps kBatchFiles
// files open or holds kBatchBytes bytes, when a file is made new, when a path of the batch is
// written again, when a write fails, and at Settle with `wait`; then they are moved into place
// in the order of the writes. Where the file system flushes a closed file through the batch's
// first one (File::FlushableClosedWith: Linux), the others are closed once written, so that
// there the bytes alone bound a batch. A power cut leaves each file old or new, never broken, and
// one flush serves the batch. Such a write, and every write after it until the batch has landed,
// comes back kPending; Landed gives the outcomes in order. A file of the batch that fails (its
// flush, its close or its move) stops the batch there: the files before it are in place, the
// temporary files of those after it deleted, and the write about to be made is not made (it
// comes back kNotMade and has no outcome) — unless the run goes on past its failures
// (`keepGoing`), when the batch's other files still go into place.
class FileSink : public PictureSink {
 public:
  explicit FileSink(platform::FileSystem& files, bool repair = false, FilesInUse* inUse = nullptr,
                    bool keepGoing = false);
  ~FileSink() override;
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override;
  void Coming(const std::vector<ComingWrite>& writes) override;
  std::vector<FailedClose> Settle(bool wait) override;
  std::vector<LandedWrite> Landed() override;
  void Abandon() override;

  // The bounds of a batch of replacements: the files it keeps open and the disk space its
  // temporary files hold beside the tree at once. 64 MiB is half the tree: on Linux a rerun
  // then flushes about once a sheet, as few times as the sheets' ends allow.
  static constexpr std::size_t kBatchFiles = 512;
  static constexpr std::size_t kBatchBytes = std::size_t{64} << 20;

 private:
  // A write whose outcome is not yet given: one known, or a replacement of the batch (`staged`
  // its index in `batch_`).
  struct Pending {
    LandedWrite landed;
    std::size_t staged = kNotStaged;
  };
  static constexpr std::size_t kNotStaged = static_cast<std::size_t>(-1);
  // Flushes the batch and moves its files into place, in order; false when a failure stopped
  // it (without `keepGoing_`), the writes after the failure then dropped.
  bool Land();
  // The outcome of a write done now: given back, or queued behind the pending ones.
  WriteOutcome Done(const PlannedWrite& write, WriteOutcome outcome);

  // Takes the failed closes into `failed_`, deleting their files; with `wait`, once every
  // file handed to the pool is closed.
  void Collect(bool wait);
  // What stands at the write's path compared with its file, through the reader of `lane` (0:
  // the writer's own reader, on the calling thread).
  PrepareAhead::Verdict CheckAhead(const ComingWrite& write, std::size_t lane);
  // Notes that the run changed what stands at a path (by the hash of its full path, folded).
  void Changed(std::size_t key);
  bool ChangedBefore(std::size_t key) const;
  // Whether a file waits in the folder of `folded` (a full path, folded) to replace it at the
  // next restart; the folder is listed the first time it is asked about.
  bool WaitsForRestart(const std::string& folded);

  platform::FileSystem& files_;
  const bool repair_;
  std::vector<std::uint8_t> found_;    // what stands at a path, read for the comparison
  std::vector<std::uint8_t> scratch_;  // a file put together for it, when it has no digest
  // The repair's readers for the threads that read ahead, each with its own buffers, lane k
  // at [k - 1]; asked for once.
  static constexpr std::size_t kReadersAhead = 3;
  struct ReadLane {
    std::unique_ptr<platform::FileSystem> reader;
    std::vector<std::uint8_t> found, scratch;
  };
  bool readersAsked_ = false;
  std::vector<ReadLane> lanes_;
  std::unique_ptr<platform::FileSystem> writerReader_;  // the same, for the writer's own checks
  // The paths the sink has written, replaced or deleted (full path, folded), by their hash: a
  // path that merely shares a hash with one of them is read again, which is only slower.
  std::unordered_set<std::size_t> changed_;
  PrepareAhead ahead_;
  ClosePool closes_;
  // The writes handed to the pool since it last had closed them all, by ticket (the first one
  // `firstTicket_`): the first `handedCount_` of `handed_`, whose further slots are kept for
  // their strings' memory; and their paths, by the hash of the full path, folded.
  std::vector<PlannedWrite> handed_;
  std::size_t handedCount_ = 0;
  std::size_t firstTicket_ = 1;
  std::unordered_set<std::size_t> handedPaths_;
  std::vector<FailedClose> failed_;  // not yet collected by Settle
  FilesInUse* inUse_;
  const bool keepGoing_;
  std::deque<Pending> pending_;
  std::vector<Replacement> batch_;  // the replacements written, not yet flushed
  std::size_t batchBytes_ = 0;
  std::size_t batchOpen_ = 0;                   // the batch's files still open
  std::size_t batchFiles_;                      // kBatchFiles, or fewer where few files may be open
  std::unordered_set<std::size_t> batchPaths_;  // their paths (folded hashes of full paths)
  // The names (folded) of the files waiting for a restart, by folder (full path, folded).
  std::unordered_map<std::string, std::unordered_set<std::string>> waiting_;
};

// Records the plan, the writes made or tried; passes each write on to `next` when one is given.
// A write `next` did not make (an earlier failure stopped the run first) is not in the plan.
class PlanRecorder : public PictureSink {
 public:
  explicit PlanRecorder(PictureSink* next = nullptr) : next_(next) {}
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override {
    plan.push_back(write);
    if (next_ == nullptr) return WriteOutcome::kWritten;
    const WriteOutcome outcome = next_->Write(write, graphic);
    if (outcome == WriteOutcome::kNotMade) plan.pop_back();
    return outcome;
  }
  void Coming(const std::vector<ComingWrite>& writes) override {
    if (next_ != nullptr) next_->Coming(writes);
  }
  std::vector<FailedClose> Settle(bool wait) override {
    return next_ != nullptr ? next_->Settle(wait) : std::vector<FailedClose>();
  }
  std::vector<LandedWrite> Landed() override {
    return next_ != nullptr ? next_->Landed() : std::vector<LandedWrite>();
  }
  void Abandon() override {
    if (next_ != nullptr) next_->Abandon();
  }
  std::vector<PlannedWrite> plan;

 private:
  PictureSink* next_;
};

}  // namespace varnel
