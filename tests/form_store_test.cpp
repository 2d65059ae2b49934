/*
 * Tests that a layout stored as text builds a form, and that font, colour and bevel values become
 * typed fields. The text is packed with PackText, loaded into a PictureStore under "TSHEET", and
 * LoadStoredLayout then creates each object on the form, setting properties, parents and pictures.
 * BindComponent fetches a built component by name, ignoring case, and checks its class. Classes
 * outside the built-in set, such as TGauge, must be passed to LoadStoredLayout, or loading fails.
 * The error tests check that each message names the layout or form, the component and the class or
 * value at fault.
 */
#include <gtest/gtest.h>

#include "export/FormStore.h"
#include "forms/Components.h"
#include "run/Gauges.h"
#include "store/PictureCheck.h"
#include "tests/TestPictures.h"
#include "widgets/ImageTri.h"

namespace varnel {
namespace {

using testing_pictures::Bytes;
using testing_pictures::MakeBitmap;
using testing_pictures::PackText;

// Named "Sheet", which is the name quoted in bind errors ("Stored layout of Sheet ...").
class TSheet : public forms::TForm {
 public:
  TSheet() : forms::TForm("Sheet") {}
};

// Nine objects nest under the form. Going by the assertions below, "bitmap 6x5 24" reads as width
// 6, height 5, depth 24, and "jpeg 20x10" as a JPEG picture.
constexpr const char* kLayout = R"(object Sheet: TSheet
  Caption = 'Folha'
  Visible = True
  ClientWidth = 300
  object PageControl1: TPageControl
    Align = alClient
    object TabSheet1: TTabSheet
      Caption = 'Clientes'
      object Panel1: TPanel
        Left = 4
        Top = 5
        Width = 90
        Height = 80
        Caption = 'P'
        object clienteazul: TImageTri
          AutoSize = True
          Center = True
          Transparent = True
          Visible = False
          Cursor = crHandPoint
          Align = alLeft
          Picture = bitmap 6x9 24
          Picture1 = bitmap 6x5 24
          Picture2 = bitmap 6x9 24
          Picture3Pos = TopLeft
        end
        object Plain: TImageTri
          Picture = bitmap 6x9 8
          Picture3 = bitmap 2x2 24
        end
      end
    end
  end
  object Logo: TImage
    Stretch = True
    Picture = jpeg 20x10
  end
  object Texto: TEdit
    Visible = False
    Text = 'C:'
  end
  object Rotulo: TLabel
    Caption = 'Instalando'
    Font.Style = [fsBold]
  end
  object Barra: TGauge
    MaxValue = 5
    Progress = 2
  end
end
)";

TEST(FormStore, BuildsComponentsPropertiesAndPictures) {
  const Bytes bytes = PackText(kLayout);
  const PictureStore store = PictureStore::Load(bytes, "TSHEET");
  TSheet form;
  // Registering TGauge lets Barra load; without it the load throws, as the next test shows.
  LoadStoredLayout(form, store, {ComponentClass<TGauge>()});
  EXPECT_EQ(form.Caption, "Folha");
  EXPECT_TRUE(form.Visible);
  ASSERT_NE(form.FindProperty("clientwidth"), nullptr);
  EXPECT_EQ(*form.FindProperty("clientwidth"), "300");
  // Counts every nested object (PageControl1 through Barra), not the form itself.
  EXPECT_EQ(form.ComponentCount(), 9u);

  // Found although the layout spells it TabSheet1.
  auto* page = BindComponent<forms::TTabSheet>(form, "tabsheet1");
  EXPECT_EQ(page->Caption, "Clientes");
  EXPECT_EQ(page->Parent, form.FindComponent("PageControl1"));
  EXPECT_EQ(BindComponent<forms::TPageControl>(form, "PageControl1")->Align,
            forms::TAlign::alClient);
  auto* panel = BindComponent<forms::TPanel>(form, "Panel1");
  EXPECT_EQ(panel->Left, 4);
  EXPECT_EQ(panel->Top, 5);
  EXPECT_EQ(panel->Width, 90);
  EXPECT_EQ(panel->Height, 80);
  EXPECT_EQ(panel->Caption, "P");

  // The lookup ignores case, but Name keeps the spelling stored in the layout.
  auto* button = BindComponent<TImageTri>(form, "ClienteAzul");
  EXPECT_EQ(button->Name, "clienteazul");
  EXPECT_EQ(button->Parent, panel);
  EXPECT_TRUE(button->AutoSize);
  EXPECT_TRUE(button->Center);
  EXPECT_TRUE(button->Transparent);
  // Stretch is absent from the layout, so it keeps its default.
  EXPECT_FALSE(button->Stretch);
  EXPECT_FALSE(button->Visible);
  EXPECT_EQ(button->Align, forms::TAlign::alLeft);
  // Cursor has no typed field here and is reached as its stored text.
  EXPECT_EQ(*button->FindProperty("Cursor"), "crHandPoint");
  EXPECT_EQ(button->Picture3Pos, TPicture3Pos::TopLeft);
  // The displayed picture follows Picture1, whatever the layout stored for Picture.
  ASSERT_FALSE(button->Picture1.Empty());
  // Equal data() pointers show that Picture uses Picture1's byte buffer, not bytes of its own.
  EXPECT_EQ(button->Picture.Graphic()->bytes.data(), button->Picture1.Graphic()->bytes.data());
  EXPECT_EQ(button->Picture.Height(), 5);
  EXPECT_EQ(button->Picture2.Height(), 9);
  // The component holds the store's own buffer for Picture2.
  EXPECT_EQ(store.FindPicture("clienteazul", "Picture2")->graphic.bytes.data(),
            button->Picture2.Graphic()->bytes.data());
  // The layout gives clienteazul no Picture3, so it stays empty.
  EXPECT_TRUE(button->Picture3.Empty());

  // Without a Picture1 the stored Picture stays.
  auto* plain = BindComponent<TImageTri>(form, "plain");
  EXPECT_TRUE(plain->Picture1.Empty());
  EXPECT_EQ(plain->Picture.Graphic()->depth, 8);
  EXPECT_EQ(plain->Picture3.Width(), 2);
  // Plain sets no Picture3Pos, so TopLeft is its default.
  EXPECT_EQ(plain->Picture3Pos, TPicture3Pos::TopLeft);

  auto* logo = BindComponent<forms::TImage>(form, "LOGO");
  EXPECT_TRUE(logo->Stretch);
  EXPECT_EQ(logo->Picture.Graphic()->encoding, forms::TPictureEncoding::kJpeg);
  // Logo sits directly under the form, and a top-level component has no parent.
  EXPECT_EQ(logo->Parent, nullptr);
  EXPECT_EQ(BindComponent<forms::TEdit>(form, "Texto")->Text, "C:");
  EXPECT_EQ(*BindComponent<forms::TLabel>(form, "Rotulo")->FindProperty("Font.Style"), "[fsBold]");
  auto* gauge = BindComponent<TGauge>(form, "Barra");
  EXPECT_EQ(gauge->MaxValue(), 5);
  EXPECT_EQ(gauge->Progress(), 2);
}

TEST(FormStore, LoadErrorsNameTheProblem) {
  const Bytes bytes = PackText(kLayout);
  const PictureStore store = PictureStore::Load(bytes, "TSHEET");
  // A load that does not throw yields "(no error)", so a missing exception shows up as a text
  // mismatch.
  const auto errorOf = [](const std::function<void()>& load) -> std::string {
    try {
      load();
    } catch (const forms::Exception& error) {
      return error.what();
    }
    return "(no error)";
  };
  {
    TSheet form;  // TGauge unknown without the extra class
    EXPECT_EQ(errorOf([&] { LoadStoredLayout(form, store); }),
              "Stored layout TSHEET: component Barra has the unknown class TGauge");
  }
  {
    TSheet form;
    LoadStoredLayout(form, store, {ComponentClass<TGauge>()});
    EXPECT_EQ(errorOf([&] { BindComponent<forms::TEdit>(form, "DriveLocal"); }),
              "Stored layout of Sheet lacks the component DriveLocal (TEdit)");
    // Present, but of another class.
    EXPECT_EQ(errorOf([&] { BindComponent<forms::TEdit>(form, "Logo"); }),
              "Stored layout of Sheet lacks the component Logo (TEdit)");
  }
  {
    TSheet form;
    // MaxValue must be a whole number, so 'lots' fails while the layout is being loaded.
    const Bytes bad = PackText(
        "object Sheet: TSheet\n  object G: TGauge\n    MaxValue = lots\n"
        "  end\nend\n");
    const PictureStore badStore = PictureStore::Load(bad, "TSHEET");
    EXPECT_EQ(errorOf([&] { LoadStoredLayout(form, badStore, {ComponentClass<TGauge>()}); }),
              "Stored layout TSHEET: Invalid value 'lots' for property MaxValue of G");
  }
  {
    TSheet form;
    // Loading by name looks the layout up in the program; this name is not there.
    EXPECT_EQ(errorOf([&] { LoadStoredLayout(form, "TNOSUCHFORM"); }),
              "Stored layout TNOSUCHFORM is not in the program");
  }
}

TEST(FormStore, FontsColoursAndBevelsAreTyped) {
  forms::TLabel label("Rotulo");
  // An unset font colour defaults to the system's window-text colour.
  EXPECT_EQ(label.Font.Color, forms::clWindowText) << "unset: the system's text colour";
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"Font.Name", "Arial"},
                                                        {"font.height", "-16"},
                                                        {"Font.Style", "[fsBold, fsUnderline]"},
                                                        {"Font.Color", "clNavy"}})
    label.SetProperty(key, value);
  EXPECT_EQ(label.Font.Name, "Arial");
  EXPECT_EQ(label.Font.Height, -16);
  EXPECT_EQ(label.Font.Style, forms::fsBold | forms::fsUnderline);
  // clNavy resolves to red 0, green 0, blue 128.
  EXPECT_EQ(label.Font.Color, platform::Rgb(0, 0, 128));
  EXPECT_EQ(*label.FindProperty("Font.Style"), "[fsBold, fsUnderline]") << "kept as text too";
  label.SetProperty("Font.Style", "[]");
  EXPECT_EQ(label.Font.Style, 0u);

  // A colour is a number in the Windows layout or a name; a system colour is stored as its
  // negative 32-bit value.
  TGauge gauge("G");
  for (const auto& [value, colour] : std::vector<std::pair<std::string, forms::TColor>>{
           {"6569500", platform::Rgb(28, 62, 100)},
           {"clWindow", forms::clWindow},
           {"-16777211", forms::clWindow},
           {"clBtnFace", forms::clBtnFace},
           {"CLWHITE", platform::Rgb(255, 255, 255)}}) {
    gauge.SetProperty("ForeColor", value);
    EXPECT_EQ(gauge.ForeColor, colour) << value;
  }
  // System colours are kept apart from plain RGB values.
  EXPECT_TRUE(forms::IsSystemColor(forms::clBtnFace));
  EXPECT_FALSE(forms::IsSystemColor(platform::Rgb(255, 255, 255)));

  forms::TPanel panel("P");
  EXPECT_EQ(panel.BevelOuter, forms::TBevelCut::bvRaised);
  EXPECT_EQ(panel.BevelWidth, 1);
  panel.SetProperty("BevelOuter", "bvLowered");
  panel.SetProperty("BevelWidth", "3");
  EXPECT_EQ(panel.BevelOuter, forms::TBevelCut::bvLowered);
  EXPECT_EQ(panel.BevelWidth, 3);

  // Each bad value goes to a fresh panel. "fsBold" fails because a style set needs brackets, and
  // "fsHeavy" is no known style.
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"Font.Height", "big"},
                                                        {"Font.Style", "fsBold"},
                                                        {"Font.Style", "[fsHeavy]"},
                                                        {"Font.Color", "clMauve"},
                                                        {"BevelOuter", "bvDeep"},
                                                        {"BevelWidth", "thin"}}) {
    forms::TPanel target("P");
    try {
      target.SetProperty(key, value);
      // Reached only if SetProperty accepted the value.
      ADD_FAILURE() << key << " = " << value << " was taken";
    } catch (const forms::Exception& error) {
      // The message quotes the value, the property key and the component name.
      EXPECT_EQ(std::string(error.what()),
                "Invalid value '" + value + "' for property " + key + " of P");
    }
  }
}

}  // namespace
}  // namespace varnel
