// Drives a picture sink as a sheet does: writes in order and gathers each write's outcome in
// the order of the writes, whether the sink gave it at once or later (Landed), a failure with
// its error's text.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "export/PictureSinks.h"

namespace varnel::sink_driving {

struct SinkOutcome {
  std::string path;
  WriteOutcome outcome = WriteOutcome::kWritten;
  std::string error;  // empty unless the write failed
  bool Failed() const { return !error.empty(); }
};

class SinkDriver {
 public:
  explicit SinkDriver(PictureSink& sink) : sink_(sink) {}

  // Writes; false once a failure is known (the write's own, or one of an earlier write's that
  // ended meanwhile).
  bool Write(const PlannedWrite& write, const forms::TGraphic& graphic) {
    const std::size_t before = outcomes.size();
    try {
      const WriteOutcome outcome = sink_.Write(write, graphic);
      if (outcome == WriteOutcome::kPending || outcome == WriteOutcome::kNotMade) {
        TakeLanded();
      } else {
        outcomes.push_back({write.path, outcome, {}});
      }
    } catch (const std::exception& error) {
      TakeLanded();
      outcomes.push_back({write.path, WriteOutcome::kWritten, error.what()});
    }
    for (std::size_t i = before; i < outcomes.size(); ++i)
      if (outcomes[i].Failed()) return false;
    return true;
  }
  // Settles the sink (waiting): the late closes into `failedCloses`, the outcomes still
  // pending into `outcomes`.
  void Settle() {
    for (FailedClose& failed : sink_.Settle(true)) failedCloses.push_back(std::move(failed));
    TakeLanded();
  }
  bool AnyFailed() const {
    for (const SinkOutcome& outcome : outcomes)
      if (outcome.Failed()) return true;
    return false;
  }

  std::vector<SinkOutcome> outcomes;
  std::vector<FailedClose> failedCloses;

 private:
  void TakeLanded() {
    for (const LandedWrite& landed : sink_.Landed()) {
      std::string error;
      if (landed.error) {
        try {
          std::rethrow_exception(landed.error);
        } catch (const std::exception& e) {
          error = e.what();
        }
      }
      outcomes.push_back({landed.write.path, landed.outcome, error});
    }
  }

  PictureSink& sink_;
};

}  // namespace varnel::sink_driving
