#include "app/Menu.h"

#include "app/Proceda.h"
#include "export/FormStore.h"
#include "run/PicShow.h"
#include "sheets/vnBotoes.h"

namespace varnel {

TMenuPrincipal* MenuPrincipal = nullptr;
TVariaveis* Variaveis = nullptr;

TMenuPrincipal::TMenuPrincipal(const RunContext& context)
    : forms::TForm("MenuPrincipal"), context_(context) {
  OnCreate = [this] { FormCreate(); };
  OnClose = [this](forms::TCloseAction& action) { FormClose(action); };
}

void TMenuPrincipal::LoadLayout() {
  LoadStoredLayout(*this, "TMENUPRINCIPAL");
}

void TMenuPrincipal::FormCreate() {
  // The hidden path form shows the install root as the product's forms do; the run itself
  // composes its paths on the root it was given.
  FormProceda->DriveLocal->Text = context_.root.Drive();
  FormProceda->DiretorioControl->Text = context_.root.Directory();

  Application().CreateForm(PictureShow, context_);
  PictureShow->Executar();
  // The first sheet; its run creates the others.
  CreateSheetGuarded(Application(), tbotoes, context_);
  FlushTree();

  PictureShow->Close();
  Close();
}

void TMenuPrincipal::FlushTree() {
  // Exit code 0 says the tree is on the disk: what the run wrote is flushed before it ends. A
  // flush that fails is an error of the run like a write that fails.
  const platform::Status flushed = context_.files.FlushFileSystem(context_.root.Folder());
  if (flushed.ok()) return;
  std::string reason = flushed.text();
  while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
  Application().ShowException(forms::Exception("Cannot flush the files written under \"" +
                                               context_.files.FullPath(context_.root.Folder()) +
                                               "\" to the disk. " + reason));
}

void TMenuPrincipal::FormClose(forms::TCloseAction& /*action*/) {
  // The forms are torn down by the end of the process; this handler must not run twice.
  OnClose = nullptr;
  Application().Terminate();
  Application().Halt(Application().ExitCode());
}

}  // namespace varnel
