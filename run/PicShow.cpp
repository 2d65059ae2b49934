#include "run/PicShow.h"

#include "export/FormStore.h"
#include "run/FolderPreparation.h"
#include "run/GaugePaint.h"

namespace varnel {

TPictureShow* PictureShow = nullptr;

TPictureShow::TPictureShow(const RunContext& context)
    : forms::TForm("PictureShow"), context_(context) {
  OnCreate = [this] { FormCreate(); };
  OnClose = [this](forms::TCloseAction& action) { FormClose(action); };
}

const ComponentClasses& TPictureShow::LayoutClasses() {
  static const ComponentClasses classes = {ComponentClass<TGauge>()};
  return classes;
}

void TPictureShow::LoadLayout() {
  LoadStoredLayout(*this, "TPICTURESHOW", LayoutClasses());
  BindLayout();
}

void TPictureShow::BindLayout() {
  PnGeral = BindComponent<forms::TPanel>(*this, "PnGeral");
  Image1 = BindComponent<forms::TImage>(*this, "Image1");
  AlertaLabel = BindComponent<forms::TLabel>(*this, "AlertaLabel");
  Panel2 = BindComponent<forms::TPanel>(*this, "Panel2");
  Progresso = BindComponent<TGauge>(*this, "Progresso");
  Progresso->OnRepaint = [this] { RepaintGauge(); };
  // A layout the window cannot draw fails here, while the form loads, not when it is shown.
  WindowLayout();
}

namespace {

// What the stored layout holds that the window cannot draw, as a load error naming it.
[[noreturn]] void CannotDraw(const forms::TComponent& component, const std::string& what) {
  throw forms::Exception("Stored layout of PictureShow: " + component.Name + " " + what +
                         ", which the progress window cannot draw");
}

platform::Rect Bounds(const forms::TControl& control) {
  return {control.Left, control.Top, control.Width, control.Height};
}

// The fronts draw text by its characters' height in pixels, plain or bold.
platform::Font DrawnFont(const forms::TControl& control) {
  const forms::TFont& font = control.Font;
  if (font.Height >= 0)
    CannotDraw(control, "has the Font.Height " + std::to_string(font.Height) +
                            " (the characters' height is given as a negative number)");
  if ((font.Style & ~forms::fsBold) != 0) CannotDraw(control, "has a Font.Style besides fsBold");
  return {font.Name, -font.Height, (font.Style & forms::fsBold) != 0};
}

// A panel's bevel width, when its outer bevel is none or the one the window draws.
int DrawnBevel(const forms::TPanel& panel, forms::TBevelCut drawn) {
  if (panel.BevelOuter == forms::TBevelCut::bvNone) return 0;
  if (panel.BevelOuter != drawn)
    CannotDraw(panel, drawn == forms::TBevelCut::bvRaised
                          ? "has a BevelOuter other than bvRaised"
                          : "has a BevelOuter other than bvLowered");
  return panel.BevelWidth;
}

}  // namespace

platform::ProgressWindowLayout TPictureShow::WindowLayout() const {
  platform::ProgressWindowLayout layout;
  layout.caption = Caption;
  layout.outerWidth = Width;
  layout.outerHeight = Height;
  layout.panelBevel = DrawnBevel(*PnGeral, forms::TBevelCut::bvRaised);
  layout.pictureWidth = Image1->Width;
  layout.pictureJpeg = PictureJpeg;
  if (layout.pictureJpeg.empty())
    if (const forms::TGraphic* picture = Image1->Picture.Graphic())
      layout.pictureJpeg = picture->bytes;
  layout.labelText = AlertaLabel->Caption;
  layout.labelBounds = Bounds(*AlertaLabel);
  layout.labelFont = DrawnFont(*AlertaLabel);
  if (forms::IsSystemColor(AlertaLabel->Font.Color))
    CannotDraw(*AlertaLabel, "has a system colour as its Font.Color");
  layout.labelColor = AlertaLabel->Font.Color;
  layout.gaugePanelBounds = Bounds(*Panel2);
  layout.gaugePanelBevel = DrawnBevel(*Panel2, forms::TBevelCut::bvLowered);
  layout.gaugeBounds = Bounds(*Progresso);
  layout.gaugeFont = DrawnFont(*Progresso);
  if (forms::IsSystemColor(Progresso->ForeColor))
    CannotDraw(*Progresso, "has a system colour as its ForeColor");
  if (forms::IsSystemColor(Progresso->BackColor) && Progresso->BackColor != forms::clWindow)
    CannotDraw(*Progresso, "has a system colour other than clWindow as its BackColor");
  return layout;
}

void TPictureShow::VisibleChanged() {
  if (!Visible) {
    if (window_) window_->Hide();
    return;
  }
  if (!window_) {
    window_ = Application().Screen().OpenProgressWindow(WindowLayout());
    if (!window_) return;
    // The run owns the window until it is over: a close asked for by the user is ignored, and
    // the program closes the window itself after the last sheet. So no step can meet a
    // destroyed window.
    window_->OnCloseRequest = [] {};
    RepaintGauge();
  }
  window_->Show();
}

void TPictureShow::RepaintGauge() {
  if (!window_) return;
  GaugeLook look;
  look.width = window_->GaugeWidth();
  look.height = window_->GaugeHeight();
  look.foreColor = Progresso->ForeColor;
  look.backColor =
      Progresso->BackColor == forms::clWindow ? window_->WindowColor() : Progresso->BackColor;
  platform::ProgressWindow& window = *window_;
  const platform::Bitmap pixels =
      PaintGauge(Progresso->MinValue(), Progresso->MaxValue(), Progresso->Progress(), look,
                 [&window](const std::string& text) { return window.GaugeText(text); });
  window_->DrawGauge(Progresso->PercentDone(), pixels);
}

void TPictureShow::FormCreate() {
  // The window is fitted around the panel that carries everything.
  Width = PnGeral->Width + 50;
  Height = PnGeral->Height + 40;
  Progresso->SetMaxValue(kProgressSteps);
  Application().ProcessMessages();
}

void TPictureShow::FormClose(forms::TCloseAction& action) {
  action = forms::TCloseAction::caFree;
}

void TPictureShow::Executar() {
  PrepareFolders(context_);
  Show();
  // Already visible since its creation: this brings it in front of other windows.
  if (window_) window_->Show();
}

void ProgressStep() {
  if (PictureShow != nullptr) PictureShow->Progresso->AddProgress(1);
}

}  // namespace varnel
