// Lets a stop signal end an installation between two files, never in the middle of one: each
// picture is written holding the gate (its temporary file written, moved into place or deleted
// again), and the files written so far are counted under it. Whoever ends the process takes
// the gate first and never gives it back.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "export/PictureSinks.h"

namespace varnel {

class GatedSink : public PictureSink {
 public:
  GatedSink(std::mutex& gate, PictureSink& next) : gate_(gate), next_(next) {}
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override {
    const std::lock_guard<std::mutex> hold(gate_);
    const WriteOutcome outcome = next_.Write(write, graphic);
    ++written_;
    return outcome;
  }
  void Coming(const std::vector<ComingWrite>& writes) override { next_.Coming(writes); }
  // The files' closes are collected holding the gate too: a file whose close failed is
  // deleted before a stop can end the process.
  std::vector<FailedClose> Settle(bool wait) override {
    const std::lock_guard<std::mutex> hold(gate_);
    return next_.Settle(wait);
  }
  // The files written so far; read holding the gate.
  std::size_t Written() const { return written_; }

 private:
  std::mutex& gate_;
  PictureSink& next_;
  std::size_t written_ = 0;
};

}  // namespace varnel
