// Lets a stop signal end an installation between two files, never in the middle of one: each
// picture is written holding the gate (its temporary file written, moved into place or deleted
// again), and the files written so far are counted under it. Whoever ends the process takes
// the gate first and never gives it back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/Mutex.h"
#include "export/PictureSinks.h"

namespace varnel {

// What the sink had finished when a stop took the gate: how many writes ended with the file
// in place (written, already right, or kept for the next restart), and the latest of them,
// newest last. The sheet tells the run's events about a write only after the sink gives its
// outcome, so the latest ones may still be untold: they are on the disk and must be counted all
// the same.
struct FinishedWrites {
  struct Write {
    std::string sheet;
    WriteOutcome outcome = WriteOutcome::kWritten;
  };
  std::size_t count = 0;
  // The outcomes the sheet took last (all told but the ones a stop came before), then those
  // the stop took itself.
  std::vector<Write> latest;
};

class GatedSink : public PictureSink {
 public:
  GatedSink(Mutex& gate, PictureSink& next) : gate_(gate), next_(next) {}
  // The gate, so that whoever holds it is known to hold what this sink's rules name.
  Mutex& Gate() const RETURN_CAPABILITY(gate_) { return gate_; }
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override
      EXCLUDES(gate_) {
    const MutexLock hold(gate_);
    const WriteOutcome outcome = next_.Write(write, graphic);
    if (outcome != WriteOutcome::kPending && outcome != WriteOutcome::kNotMade) {
      finished_.latest.clear();
      Count(write, outcome);
    }
    return outcome;
  }
  void Coming(const std::vector<ComingWrite>& writes) override { next_.Coming(writes); }
  // The files' closes are collected holding the gate too: a file whose close failed is
  // deleted before a stop can end the process.
  std::vector<FailedClose> Settle(bool wait) override EXCLUDES(gate_) {
    const MutexLock hold(gate_);
    return next_.Settle(wait);
  }
  std::vector<LandedWrite> Landed() override EXCLUDES(gate_) {
    const MutexLock hold(gate_);
    std::vector<LandedWrite> landed = next_.Landed();
    if (!landed.empty()) finished_.latest.clear();
    for (const LandedWrite& one : landed)
      if (!one.error) Count(one.write, one.outcome);
    return landed;
  }
  void Abandon() override EXCLUDES(gate_) {
    const MutexLock hold(gate_);
    next_.Abandon();
  }
  // For a stop that holds the gate: the writes under way whose files are not in place are
  // given up, and those that are are counted; what was finished then.
  const FinishedWrites& StopHolding() REQUIRES(gate_) {
    next_.Abandon();
    for (const LandedWrite& one : next_.Landed())
      if (!one.error) Count(one.write, one.outcome);
    return finished_;
  }
  // The files written so far (or found already right).
  std::size_t Written() const REQUIRES(gate_) { return finished_.count; }
  // What was finished so far.
  const FinishedWrites& Finished() const REQUIRES(gate_) { return finished_; }

 private:
  void Count(const PlannedWrite& write, WriteOutcome outcome) REQUIRES(gate_) {
    ++finished_.count;
    finished_.latest.push_back({write.sheet, outcome});
  }

  Mutex& gate_;
  PictureSink& next_;
  FinishedWrites finished_ GUARDED_BY(gate_);
};

}  // namespace varnel
