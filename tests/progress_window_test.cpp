// The progress window's side of the run: what the front end is told to show, when the gauge
// is drawn, and the user's close request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/Forms.h"
#include "run/GaugePaint.h"
#include "run/PicShow.h"
#include "tests/ProgressWindowFakes.h"

namespace varnel {
namespace {

using window_testing::Drawn;
using window_testing::FakeScreen;
using window_testing::kWindowColor;
using window_testing::MainStandIn;
using window_testing::TestRun;
using window_testing::WindowRecord;

// The shipped layout's gauge ForeColor, 6569500, so pixels of this colour are the filled bar.
constexpr platform::Color kFore = 6569500;

// An application with the progress window created, as the main form's creation makes it.
class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.Title = "Varnel Configuração de ambiente";
    app_.CreateForm(main_);
    app_.CreateForm(PictureShow, run_.context);
  }
  void TearDown() override { app_.DestroyForms(); }
  // at(0) throws if creation opened no window.
  WindowRecord& Window() { return *screen_.windows.at(0); }

  TestRun run_;
  FakeScreen screen_;
  MainStandIn* main_ = nullptr;
  forms::TApplication app_{screen_, [](int) {}};
};

// Counts the pixels of one row in the bar colour, which gives the bar's width in columns on that
// row.
int ForeColumns(const platform::Bitmap& pixels, int row) {
  int n = 0;
  for (int x = 0; x < pixels.width; ++x) n += pixels.At(x, row) == kFore;
  return n;
}

TEST_F(ProgressWindowTest, CreationOpensTheWindowLaidOutAndShowsItWithAnEmptyGauge) {
  ASSERT_EQ(screen_.windows.size(), 1u);
  const platform::ProgressWindowLayout& layout = Window().layout;
  EXPECT_EQ(layout.caption, "Instalador");
  EXPECT_EQ(layout.outerWidth, 377);
  EXPECT_EQ(layout.outerHeight, 149);
  EXPECT_EQ(layout.panelBevel, 1);
  EXPECT_EQ(layout.pictureWidth, 86);
  EXPECT_EQ(layout.labelText, "Instalando sistema Varnel");
  EXPECT_EQ(layout.labelFont.face, "Arial");
  EXPECT_EQ(layout.labelFont.pixelHeight, 16);
  EXPECT_TRUE(layout.labelFont.bold);
  EXPECT_EQ(layout.gaugePanelBevel, 3);
  EXPECT_EQ(layout.gaugeBounds.left, 3);
  EXPECT_EQ(layout.gaugeBounds.top, 3);
  EXPECT_EQ(layout.gaugeBounds.width, 197);
  EXPECT_EQ(layout.gaugeBounds.height, 19);
  EXPECT_EQ(layout.gaugeFont.face, "MS Sans Serif");
  EXPECT_EQ(layout.gaugeFont.pixelHeight, 12);

  EXPECT_TRUE(PictureShow->Visible);
  EXPECT_EQ(PictureShow->Progresso->MaxValue(), kProgressSteps);
  EXPECT_EQ(Window().shows, 1);
  // Creation draws the gauge once, at 0 percent, all in the window colour, with the text 0%.
  ASSERT_EQ(Window().drawn.size(), 1u);
  const Drawn& first = Window().drawn[0];
  EXPECT_EQ(first.percent, 0);
  ASSERT_EQ(first.pixels.width, 197);
  ASSERT_EQ(first.pixels.height, 19);
  for (platform::Color c : first.pixels.pixels) ASSERT_EQ(c, kWindowColor);
  EXPECT_EQ(Window().texts, std::vector<std::string>{"0%"});
}

TEST_F(ProgressWindowTest, EveryStepDrawsTheGaugeAtOnceUntilTheLast) {
  const int pumpsBefore = screen_.pumps;
  for (int step = 1; step <= kProgressSteps; ++step) {
    ProgressStep();
    // Each step adds exactly one drawing straight away, at the percent GaugePercent gives for that
    // step; the expected bar is capped at the gauge's 197 columns.
    ASSERT_EQ(Window().drawn.size(), static_cast<std::size_t>(step + 1));
    const Drawn& now = Window().drawn.back();
    EXPECT_EQ(now.percent, GaugePercent(0, kProgressSteps, step));
    EXPECT_EQ(ForeColumns(now.pixels, 0), std::min(GaugeBarWidth(now.percent, 197), 197));
  }
  EXPECT_EQ(Window().drawn.back().percent, 100);
  // Row 18 is the last of the gauge's 19 rows, filled across at 100 percent.
  EXPECT_EQ(ForeColumns(Window().drawn.back().pixels, 18), 197);
  // A step past the last draws nothing more, and no step pumped messages.
  ProgressStep();
  EXPECT_EQ(Window().drawn.size(), static_cast<std::size_t>(kProgressSteps + 1));
  EXPECT_EQ(screen_.pumps, pumpsBefore) << "drawing the gauge needs no message pump";
}

TEST_F(ProgressWindowTest, ExecutarPreparesTheTreeThenBringsTheShownWindowToTheFront) {
  // The install root under the run's tmp must exist before Executar prepares the folders beneath
  // it.
  std::filesystem::create_directories(run_.tmp / "vexon7");
  const int shows = Window().shows;
  PictureShow->Executar();
  EXPECT_GT(Window().shows, shows);
  EXPECT_EQ(screen_.windows.size(), 1u) << "no second window";
  EXPECT_TRUE(std::filesystem::is_directory(run_.tmp / "vexon7/btn/boletologo"))
      << "the folders are made under the run's own install root";
}

TEST_F(ProgressWindowTest, TheUsersCloseIsIgnoredWhileTheRunGoesOn) {
  TPictureShow* form = PictureShow;
  ASSERT_TRUE(Window().layout.caption == "Instalador");
  ASSERT_NE(form->Window(), nullptr);
  ASSERT_TRUE(form->Window()->OnCloseRequest);
  // Acts as the user's close, then lets any posted message run before checking that the form
  // survived unhidden.
  form->Window()->OnCloseRequest();
  app_.ProcessMessages();
  EXPECT_TRUE(app_.Owns(form));
  EXPECT_EQ(PictureShow, form);
  EXPECT_TRUE(form->Visible);
  EXPECT_EQ(Window().hides, 0);
  EXPECT_FALSE(Window().destroyed);
  ProgressStep();
  // The run still advances: the first step after the request draws 2 percent.
  EXPECT_EQ(Window().drawn.back().percent, 2);
}

TEST_F(ProgressWindowTest, AStepAfterTheWindowIsReleasedTouchesNothing) {
  PictureShow->Close();  // the program's own close after the last sheet: release pending
  EXPECT_FALSE(Window().destroyed);
  // Close only schedules the release; processing messages carries it out and clears PictureShow.
  app_.ProcessMessages();
  EXPECT_TRUE(Window().destroyed);
  EXPECT_EQ(PictureShow, nullptr);
  ProgressStep();  // under the sanitizers this would report a use after free
  // The step finds no window and adds nothing to the one drawing made at creation.
  EXPECT_EQ(Window().drawn.size(), 1u);
}

}  // namespace
}  // namespace varnel
