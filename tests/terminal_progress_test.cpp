// The terminal front's gauge line, drawn through the same progress window as the graphical one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "forms/Forms.h"
#include "platform/terminal/TerminalScreen.h"
#include "run/PicShow.h"
#include "tests/ProgressWindowFakes.h"

namespace varnel {
namespace {

using window_testing::MainStandIn;
using window_testing::TestRun;

// The terminal front, through the same window: the output is read back from a temporary file.
// A `summary` is shown after the last step while the window still stands, as the run's end
// does (the process ends without destroying it).
std::string RunOnTerminal(bool inPlace, int steps, bool error, const std::string& summary = "") {
  std::FILE* out = std::tmpfile();
  {
    TestRun run;
    platform::TerminalScreen screen(out, inPlace);
    MainStandIn* main = nullptr;  // a form variable outlives its form
    forms::TApplication app(screen, [](int) {});
    app.Title = "Varnel Configuração de ambiente";
    app.CreateForm(main);
    app.CreateForm(PictureShow, run.context);
    for (int i = 0; i < steps; ++i) ProgressStep();
    if (error) app.ShowException(forms::Exception("Stream write error"));
    ProgressStep();
    if (!summary.empty()) screen.ShowSummary(summary);
  }
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

TEST(TerminalProgress, PrintsOneLinePerPercentageWhenNotATerminal) {
  const std::string text = RunOnTerminal(false, kProgressSteps + 2, false);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kProgressSteps + 1)) << text;
  EXPECT_EQ(lines[0], "Instalador [........................................]   0%");
  EXPECT_EQ(lines[1], "Instalador [........................................]   2%");
  EXPECT_EQ(lines[2], "Instalador [#.......................................]   4%");
  EXPECT_EQ(lines[23], "Instalador [#####################...................]  53%");
  EXPECT_EQ(lines[43], "Instalador [########################################] 100%");
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(TerminalProgress, RedrawsInPlaceOnATerminalAndEndsTheLineBeforeAnError) {
  const std::string text = RunOnTerminal(true, 1, true);
  EXPECT_EQ(text,
            "\rInstalador [........................................]   0%"
            "\rInstalador [........................................]   2%\n"
            "Varnel Configuração de ambiente: Stream write error.\n"
            "\rInstalador [#.......................................]   4%\n");
}

// The run's last words on a terminal: the gauge line at 100% is ended, so the summary line,
// and after it the shell's prompt, start on lines of their own.
TEST(TerminalProgress, TheSummaryLineFollowsTheGaugeOnALineOfItsOwn) {
  const std::string summary =
      "end: 12 planned, 12 written, 0 already right, 0 failed, 0 not attempted, 0.4 s, exit code 0";
  const std::string full = "Instalador [########################################] 100%";
  const std::string inPlace = RunOnTerminal(true, kProgressSteps - 1, false, summary);
  EXPECT_TRUE(inPlace.ends_with("\r" + full + "\n" + summary + "\n")) << inPlace;
  const std::string lines = RunOnTerminal(false, kProgressSteps - 1, false, summary);
  EXPECT_TRUE(lines.ends_with("\n" + full + "\n" + summary + "\n")) << lines;
  EXPECT_EQ(lines.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace varnel
