/*
 * Stands in for a screen on a text stream: errors, details, summaries and progress gauges all
 * print through one shared State, whose mutex keeps lines from different writers apart. A gauge
 * either redraws its line in place behind a carriage return and leaves it open, or prints a whole
 * line only when its percentage changes; every other message first ends an open line. Once a write
 * finds the stream's reader gone, State.closed stops all further output through Print.
 */
#include "platform/terminal/TerminalScreen.h"

#include <cerrno>
#include <cstdarg>
#include <string>

namespace platform {

namespace {

// The terminal's "window" colour: any pixel of another colour is part of the bar.
constexpr Color kBackground = 0xFFFFFF;

// Prints and flushes, unless the stream's reader has gone; a write that finds it gone is noted
// once, and nothing is written to the stream again.
void Print(TerminalScreen::State& state, const char* format, ...) {
  if (state.closed) return;
  std::va_list arguments;
  va_start(arguments, format);
  const int printed = std::vfprintf(state.out, format, arguments);
  va_end(arguments);
  // Only a broken pipe closes the stream; any other failure is cleared from the stream by
  // clearerr, so the next message is tried again.
  if ((printed < 0 || std::fflush(state.out) != 0) && errno == EPIPE) state.closed = true;
  std::clearerr(state.out);
}

void EndLine(TerminalScreen::State& state) {
  // lineOpen is set only by an in-place redraw, whose line has no newline yet.
  if (!state.lineOpen) return;
  Print(state, "\n");
  state.lineOpen = false;
}

class TerminalProgress : public ProgressWindow {
 public:
  TerminalProgress(std::shared_ptr<TerminalScreen::State> state, std::string caption)
      : state_(std::move(state)), caption_(std::move(caption)) {}
  ~TerminalProgress() override {
    // A gauge left on an open line ends it, so the next message starts on a line of its own.
    const std::lock_guard<std::mutex> hold(state_->printing);
    EndLine(*state_);
  }

  void Show() override {
    const std::lock_guard<std::mutex> hold(state_->printing);
    // Showing an already shown gauge prints nothing more.
    if (shown_) return;
    shown_ = true;
    Print();
  }
  void Hide() override {
    const std::lock_guard<std::mutex> hold(state_->printing);
    shown_ = false;
    EndLine(*state_);
  }
  int GaugeWidth() const override { return TerminalScreen::kGaugeColumns; }
  int GaugeHeight() const override { return 1; }
  Color WindowColor() const override { return kBackground; }
  // No text is drawn inside the gauge, since the bar is made of characters.
  TextMask GaugeText(const std::string& /*text*/) override { return {}; }

  void DrawGauge(int percent, const Bitmap& pixels) override {
    const std::lock_guard<std::mutex> hold(state_->printing);
    percent_ = percent;
    bar_.clear();
    // The bar reads the top row only: a row of white, white, blue, white becomes "..#."; a bitmap
    // with no rows gives an empty bar.
    for (int x = 0; x < pixels.width && pixels.height > 0; ++x)
      bar_ += pixels.At(x, 0) == kBackground ? '.' : '#';
    if (shown_) Print();
  }

 private:
  void Print() {
    // Printing whole lines, an unchanged percentage is skipped; printed_ starts at -1, so the
    // first print always happens, even at 0%.
    if (!state_->redrawInPlace && percent_ == printed_) return;
    printed_ = percent_;
    platform::Print(*state_, "%s%s [%s] %3d%%%s", state_->redrawInPlace ? "\r" : "",
                    caption_.c_str(), bar_.c_str(), percent_, state_->redrawInPlace ? "" : "\n");
    // The line stays open only when redrawn in place, as it was printed without a newline.
    state_->lineOpen = state_->redrawInPlace;
  }

  std::shared_ptr<TerminalScreen::State> state_;
  std::string caption_;
  std::string bar_;
  int percent_ = 0;
  int printed_ = -1;
  bool shown_ = false;
};

}  // namespace

void TerminalScreen::ShowError(const std::string& caption, const std::string& text) {
  const std::lock_guard<std::mutex> hold(state_->printing);
  EndLine(*state_);
  Print(*state_, "%s: %s\n", caption.c_str(), text.c_str());
}

void TerminalScreen::ShowDetail(const std::string& detail) {
  const std::lock_guard<std::mutex> hold(state_->printing);
  EndLine(*state_);
  std::fprintf(state_->out, "  %s\n", detail.c_str());
  std::fflush(state_->out);
}

void TerminalScreen::ShowSummary(const std::string& line) {
  const std::lock_guard<std::mutex> hold(state_->printing);
  EndLine(*state_);
  Print(*state_, "%s\n", line.c_str());
}

void TerminalScreen::RunMessageLoop(const std::function<bool()>& terminated) {
  // A terminal has no events to wait on: the predicate is called once and its answer is not used.
  terminated();
}

std::unique_ptr<ProgressWindow> TerminalScreen::OpenProgressWindow(
    const ProgressWindowLayout& layout) {
  return std::make_unique<TerminalProgress>(state_, layout.caption);
}

}  // namespace platform
