// The terminal front: used when no window can be shown. The gauge is one line on the output
// stream, errors and the run's summary line are printed there too, and nothing ever waits for
// the user. When the stream is a pipe whose reader has gone, what would be printed is dropped.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/Screen.h"

namespace platform {

class TerminalScreen : public Screen {
 public:
  // `redrawInPlace`: the stream is a terminal, so the gauge line is redrawn with a carriage
  // return; otherwise each new percentage is printed on a line of its own.
  explicit TerminalScreen(std::FILE* out = stderr, bool redrawInPlace = false)
      : state_(std::make_shared<State>(out, redrawInPlace)) {}

  void ProcessMessages() override {}
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowDetail(const std::string& detail) override;
  // Ends a gauge line drawn in place, so the line and whatever the shell prints next each
  // start on a line of their own, then prints `line`.
  void ShowSummary(const std::string& line) override;
  // There is no window that could end a message loop: it returns at once.
  void RunMessageLoop(const std::function<bool()>& terminated) override;
  std::unique_ptr<ProgressWindow> OpenProgressWindow(const ProgressWindowLayout& layout) override;

  // Columns of the gauge's bar.
  static constexpr int kGaugeColumns = 40;

  struct State {
    State(std::FILE* stream, bool inPlace) : out(stream), redrawInPlace(inPlace) {}
    std::FILE* out;
    bool redrawInPlace;
    bool lineOpen = false;  // a gauge line was drawn in place and not yet ended
    // The stream's reader has gone (a closed pipe): nothing more is written to it. The run goes
    // on; only its progress and messages are lost.
    bool closed = false;
    // Held while printing: a stop signal's summary line comes from another thread than the
    // gauge's.
    std::mutex printing;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
