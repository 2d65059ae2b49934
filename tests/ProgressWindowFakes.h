// Fakes for the progress window's tests: a window that records what it is told to show and
// draw, a screen that opens such windows, the hidden main form's stand-in and a run context on
// a temporary drive d:, install root d:\vexon7.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/PictureSinks.h"
#include "export/RunContext.h"
#include "forms/Forms.h"
#include "platform/Screen.h"
#include "platform/posix/PosixFileSystem.h"
#include "run/PicShow.h"
#include "tests/TempDir.h"

namespace varnel::window_testing {

// The colour the fake window reports as its own (clWindow); an empty gauge is painted in it.
inline constexpr platform::Color kWindowColor = 0x00C0FFEE & 0xFFFFFF;

struct Drawn {
  int percent;
  platform::Bitmap pixels;
};

struct WindowRecord {
  platform::ProgressWindowLayout layout;
  std::vector<Drawn> drawn;
  int shows = 0;
  int hides = 0;
  bool destroyed = false;
  std::vector<std::string> texts;  // texts whose ink was asked for
};

class FakeWindow : public platform::ProgressWindow {
 public:
  explicit FakeWindow(WindowRecord& record) : record_(record) {}
  ~FakeWindow() override { record_.destroyed = true; }
  void Show() override { ++record_.shows; }
  void Hide() override { ++record_.hides; }
  int GaugeWidth() const override { return record_.layout.gaugeBounds.width; }
  int GaugeHeight() const override { return record_.layout.gaugeBounds.height; }
  platform::Color WindowColor() const override { return kWindowColor; }
  platform::TextMask GaugeText(const std::string& text) override {
    record_.texts.push_back(text);
    return {};
  }
  void DrawGauge(int percent, const platform::Bitmap& pixels) override {
    record_.drawn.push_back({percent, pixels});
  }

 private:
  WindowRecord& record_;
};

class FakeScreen : public platform::Screen {
 public:
  void ProcessMessages() override { ++pumps; }
  void ShowError(const std::string&, const std::string& text) override { errors.push_back(text); }
  void RunMessageLoop(const std::function<bool()>& terminated) override { terminated(); }
  std::unique_ptr<platform::ProgressWindow> OpenProgressWindow(
      const platform::ProgressWindowLayout& layout) override {
    windows.push_back(std::make_unique<WindowRecord>());
    windows.back()->layout = layout;
    return std::make_unique<FakeWindow>(*windows.back());
  }

  int pumps = 0;
  std::vector<std::string> errors;
  std::vector<std::unique_ptr<WindowRecord>> windows;
};

// Stands for the hidden form that is created first and so becomes the main form.
class MainStandIn : public forms::TForm {
 public:
  MainStandIn() : forms::TForm("FormProceda") {}
};

// What the progress window is created with: an install root d:\vexon7 on a temporary drive.
struct TestRun {
  testing_support::TempDir tmp;
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  PlanRecorder sink;
  RunEvents events;
  const RunContext context{files, root, sink, ProgressStep, events};
};

}  // namespace varnel::window_testing
