// Lets a stop signal end an installation between two files, never in the middle of one: each
// picture is written holding the gate (its temporary file written, moved into place or deleted
// again), and the files written so far are counted under it. Whoever ends the process takes
// the gate first and never gives it back.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "export/PictureSinks.h"

namespace varnel {

// What the sink had finished when a stop took the gate: the writes that ended with the file in
// place (written, or already right), and the sheet and outcome of the last one. The sheet tells
// the run's events about a write only after the sink returns, so the last one may still be
// untold: it is on the disk and must be counted all the same.
struct FinishedWrites {
  std::size_t count = 0;
  std::string lastSheet;
  bool lastAlreadyRight = false;
  bool lastAtRestart = false;
};

class GatedSink : public PictureSink {
 public:
  GatedSink(std::mutex& gate, PictureSink& next) : gate_(gate), next_(next) {}
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override {
    const std::lock_guard<std::mutex> hold(gate_);
    const WriteOutcome outcome = next_.Write(write, graphic);
    ++finished_.count;
    finished_.lastSheet = write.sheet;
    finished_.lastAlreadyRight = outcome == WriteOutcome::kAlreadyRight;
    finished_.lastAtRestart = outcome == WriteOutcome::kAtRestart;
    return outcome;
  }
  void Coming(const std::vector<ComingWrite>& writes) override { next_.Coming(writes); }
  // The files' closes are collected holding the gate too: a file whose close failed is
  // deleted before a stop can end the process.
  std::vector<FailedClose> Settle(bool wait) override {
    const std::lock_guard<std::mutex> hold(gate_);
    return next_.Settle(wait);
  }
  // The files written so far (or found already right); read holding the gate.
  std::size_t Written() const { return finished_.count; }
  // What was finished so far; read holding the gate.
  const FinishedWrites& Finished() const { return finished_; }

 private:
  std::mutex& gate_;
  PictureSink& next_;
  FinishedWrites finished_;
};

}  // namespace varnel
