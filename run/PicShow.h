// TPictureShow: the progress window. Its `Executar` runs the folder preparation, then brings
// the window to the front. Everything the window shows (caption, picture, label, fonts,
// bevels, bounds, the gauge's colours) is read from the form's stored layout,
// assets/TPictureShow.layout.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "export/FormStore.h"
#include "export/RunContext.h"
#include "forms/Components.h"
#include "forms/Forms.h"
#include "platform/Window.h"
#include "run/Gauges.h"

namespace varnel {

// Progress steps of a complete run; the gauge reaches 100% with the last one.
inline constexpr int kProgressSteps = 43;

class TPictureShow : public forms::TForm {
 public:
  explicit TPictureShow(const RunContext& context);

  forms::TPanel* PnGeral = nullptr;
  forms::TImage* Image1 = nullptr;
  forms::TLabel* AlertaLabel = nullptr;
  forms::TPanel* Panel2 = nullptr;
  TGauge* Progresso = nullptr;
  // The window's outer size is the form's Width and Height; FormCreate fits it around the
  // panel.
  // JPEG bytes to show in place of Image1's stored picture (the screenshot tests use it).
  std::span<const std::uint8_t> PictureJpeg;

  void FormCreate();
  void FormClose(forms::TCloseAction& action);
  // Prepares the folders under the install root (run/FolderPreparation), then shows the window
  // in front.
  void Executar();

  // The window as the front end draws it, taken from the components as loaded. A component
  // holding what the window cannot draw (a positive Font.Height, an italic font, a bevel cut
  // the other way, a system colour where the front needs a real one) raises a forms::Exception
  // naming it; loading the form checks this already.
  platform::ProgressWindowLayout WindowLayout() const;
  // The front end's window, once the form has been shown; null on a screen without windows.
  platform::ProgressWindow* Window() const { return window_.get(); }

 protected:
  // The classes the stored layout uses besides the framework's.
  static const ComponentClasses& LayoutClasses();
  // Loads the embedded layout TPICTURESHOW, then binds it.
  void LoadLayout() override;
  // Binds the members to the loaded components and checks the window can be drawn.
  void BindLayout();
  void VisibleChanged() override;

 private:
  void RepaintGauge();
  const RunContext& context_;
  std::unique_ptr<platform::ProgressWindow> window_;
};

extern TPictureShow* PictureShow;

// One progress step of a sheet run: the gauge's Progress plus one, through the form variable;
// nothing when the window is gone.
void ProgressStep();

}  // namespace varnel
