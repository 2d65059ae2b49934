// The progress window as its stored layout describes it: what an edited layout changes in the
// window, and a layout the window cannot draw refused by name.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/Forms.h"
#include "run/PicShow.h"
#include "store/PictureStore.h"
#include "tests/ProgressWindowFakes.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using window_testing::FakeScreen;
using window_testing::MainStandIn;
using window_testing::TestRun;
using window_testing::WindowRecord;

// The progress window loaded from a given store instead of the one the program embeds.
class StoredShow : public TPictureShow {
 public:
  // Keeps only a reference to the store, so the store must outlive the form; EditedWindow declares
  // its store before the form pointer and destroys the forms in its destructor body, while the
  // store still exists.
  StoredShow(const RunContext& context, const PictureStore& store)
      : TPictureShow(context), store_(store) {}

 protected:
  // Takes the layout from store_ instead of the embedded one, read with the classes LayoutClasses
  // gives, and binds it only after it is loaded.
  void LoadLayout() override {
    LoadStoredLayout(*this, store_, LayoutClasses());
    BindLayout();
  }

 private:
  const PictureStore& store_;
};

// Reads the layout asset from the source tree whole; if the file cannot be opened the text comes
// back empty, and Edited then reports every edit as not found.
std::string ShippedLayout() {
  std::ifstream in(VARNEL_SOURCE_DIR "/assets/TPictureShow.layout");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shipped layout with each `from` replaced by its `to`; each must occur exactly once.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text = ShippedLayout();
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    // Searching again from one past the first match catches a second occurrence, so an edit can
    // never land in the wrong place; edits apply in turn to the text as already edited, and a
    // failed one is recorded without stopping the test and skipped.
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
      ADD_FAILURE() << "not once in the layout: " << from;
      continue;
    }
    text.replace(at, from.size(), to);
  }
  return text;
}

// An application with the progress window loaded from an edited copy of its stored layout.
struct EditedWindow {
  explicit EditedWindow(const std::vector<std::pair<std::string, std::string>>& edits)
      : bytes(testing_pictures::PackText(Edited(edits))),
        store(PictureStore::Load(bytes, "TPICTURESHOW")) {
    app.CreateForm(main);
  }
  // Runs before any member is destroyed, so the forms go while the store and the screen they use
  // still exist.
  ~EditedWindow() { app.DestroyForms(); }

  TestRun run;
  testing_pictures::Bytes bytes;
  PictureStore store;
  FakeScreen screen;
  MainStandIn* main = nullptr;
  StoredShow* show = nullptr;
  forms::TApplication app{screen, [](int) {}};
};

// Each case makes its edits to the shipped layout, opens the window from the result and checks the
// fields of the layout the fake screen received.
TEST(ProgressWindowLayout, TheWindowFollowsWhatItsStoredLayoutSays) {
  using Layout = platform::ProgressWindowLayout;
  struct Case {
    std::vector<std::pair<std::string, std::string>> edits;
    std::function<void(const Layout&)> check;
  };
  // The two Caption edits tell the label's text from the window's title; a BevelOuter of bvNone
  // gives a panel bevel of 0 while BevelWidth still says 1.
  const std::vector<Case> cases = {
      {{{"Caption = 'Instalando sistema Varnel'", "Caption = 'Atualizando os botões'"}},
       [](const Layout& l) { EXPECT_EQ(l.labelText, "Atualizando os botões"); }},
      {{{"Caption = 'Instalador'", "Caption = 'Botões Varnel'"}},
       [](const Layout& l) { EXPECT_EQ(l.caption, "Botões Varnel"); }},
      {{{"Left = 106\n      Top = 10\n      Width = 201\n      Height = 19",
         "Left = 96\n      Top = 12\n      Width = 221\n      Height = 22"}},
       [](const Layout& l) {
         EXPECT_EQ(l.labelBounds.left, 96);
         EXPECT_EQ(l.labelBounds.top, 12);
         EXPECT_EQ(l.labelBounds.width, 221);
         EXPECT_EQ(l.labelBounds.height, 22);
       }},
      {{{"Font.Name = 'Arial'", "Font.Name = 'Tahoma'"},
        {"Font.Height = -16", "Font.Height = -14"},
        {"Font.Style = [fsBold]\n      Font.Color = clBlack",
         "Font.Style = []\n      Font.Color = 255"}},
       [](const Layout& l) {
         EXPECT_EQ(l.labelFont.face, "Tahoma");
         // The stored height is negative and the layout takes its magnitude: -14 gives 14.
         EXPECT_EQ(l.labelFont.pixelHeight, 14);
         EXPECT_FALSE(l.labelFont.bold);
         // A Font.Color given as the number 255 arrives as red, Rgb(255, 0, 0).
         EXPECT_EQ(l.labelColor, platform::Rgb(255, 0, 0));
       }},
      {{{"Width = 86", "Width = 70"}}, [](const Layout& l) { EXPECT_EQ(l.pictureWidth, 70); }},
      {{{"BevelWidth = 1", "BevelWidth = 2"}}, [](const Layout& l) { EXPECT_EQ(l.panelBevel, 2); }},
      {{{"BevelOuter = bvRaised", "BevelOuter = bvNone"}},
       [](const Layout& l) { EXPECT_EQ(l.panelBevel, 0); }},
      {{{"Left = 102\n      Top = 38", "Left = 110\n      Top = 40"},
        {"BevelWidth = 3", "BevelWidth = 2"}},
       [](const Layout& l) {
         EXPECT_EQ(l.gaugePanelBounds.left, 110);
         EXPECT_EQ(l.gaugePanelBounds.top, 40);
         // The panel's width is not edited and stays 203 though its bevel drops from 3 to 2.
         EXPECT_EQ(l.gaugePanelBounds.width, 203);
         EXPECT_EQ(l.gaugePanelBevel, 2);
       }},
      {{{"Font.Name = 'MS Sans Serif'\n        Font.Height = -12\n        Font.Style = [fsBold]",
         "Font.Name = 'Verdana'\n        Font.Height = -11\n        Font.Style = []"}},
       [](const Layout& l) {
         EXPECT_EQ(l.gaugeFont.face, "Verdana");
         EXPECT_EQ(l.gaugeFont.pixelHeight, 11);
         EXPECT_FALSE(l.gaugeFont.bold);
       }},
  };
  for (const Case& c : cases) {
    // Names the case by its first replacement text, so a failing check says which edit it belongs
    // to.
    SCOPED_TRACE(c.edits.front().second);
    EditedWindow window(c.edits);
    // CreateForm builds the StoredShow from the run's context and the edited store and sets
    // window.show; exactly one window must reach the screen.
    window.app.CreateForm(window.show, window.run.context, window.store);
    ASSERT_EQ(window.screen.windows.size(), 1u);
    c.check(window.screen.windows[0]->layout);
  }
}

TEST(ProgressWindowLayout, TheGaugeIsPaintedInItsStoredColours) {
  EditedWindow window({{"ForeColor = 6569500", "ForeColor = clNavy"},
                       {"BackColor = clWindow", "BackColor = clSilver"}});
  window.app.CreateForm(window.show, window.run.context, window.store);
  const WindowRecord& record = *window.screen.windows.at(0);
  ASSERT_FALSE(record.drawn.empty());
  // Before any progress the whole gauge picture is the background colour, clSilver.
  for (platform::Color c : record.drawn.back().pixels.pixels) ASSERT_EQ(c, forms::clSilver);
  // Filling to MaxValue draws again; record is a reference, so drawn.back() is the new picture,
  // whose first and last pixels must both be the bar colour.
  window.show->Progresso->SetProgress(window.show->Progresso->MaxValue());
  const platform::Bitmap& full = record.drawn.back().pixels;
  EXPECT_EQ(full.At(0, 0), forms::clNavy);
  EXPECT_EQ(full.At(full.width - 1, full.height - 1), forms::clNavy);
}

TEST(ProgressWindowLayout, ALayoutTheWindowCannotDrawFailsToLoadNamingWhat) {
  // Each entry pairs an edit the window cannot draw with the exact message the load must fail
  // with, naming the component and the property.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
      {{"BevelOuter = bvLowered", "BevelOuter = bvRaised"},
       "Stored layout of PictureShow: Panel2 has a BevelOuter other than bvLowered, which the "
       "progress window cannot draw"},
      {{"Font.Height = -16", "Font.Height = 19"},
       "Stored layout of PictureShow: AlertaLabel has the Font.Height 19 (the characters' "
       "height is given as a negative number), which the progress window cannot draw"},
      {{"Font.Style = [fsBold]\n      Font.Color",
        "Font.Style = [fsBold, fsItalic]\n      Font.Color"},
       "Stored layout of PictureShow: AlertaLabel has a Font.Style besides fsBold, which the "
       "progress window cannot draw"},
      {{"Font.Color = clBlack", "Font.Color = clWindowText"},
       "Stored layout of PictureShow: AlertaLabel has a system colour as its Font.Color, which "
       "the progress window cannot draw"},
      {{"BackColor = clWindow", "BackColor = clBtnFace"},
       "Stored layout of PictureShow: Progresso has a system colour other than clWindow as its "
       "BackColor, which the progress window cannot draw"},
  };
  for (const auto& [edit, message] : cases) {
    EditedWindow window({edit});
    try {
      window.app.CreateForm(window.show, window.run.context, window.store);
      // Reached only if the form was made; the checks after the catch still run.
      ADD_FAILURE() << edit.second << " was taken";
    } catch (const forms::Exception& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
    // A refused layout leaves no form behind and opens no window.
    EXPECT_EQ(window.show, nullptr) << "the half-made form is gone";
    EXPECT_TRUE(window.screen.windows.empty()) << "no window was opened";
  }
}

}  // namespace
}  // namespace varnel
