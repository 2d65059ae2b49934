#include "app/Program.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Menu.h"
#include "app/Proceda.h"
#include "export/FormStore.h"
#include "export/RunContext.h"
#include "export/StoresAhead.h"
#include "forms/Forms.h"
#include "platform/Text.h"
#include "run/PicShow.h"
#include "sheets/SheetPlans.h"

namespace varnel {

int RunInstaller(const RunSetup& setup) {
  // The sheets' stores load on a thread of their own from now on, the first one while the
  // folders are prepared. A repair unpacks a store's reference rows only once it has a file to
  // write: it knows a file already right by its digest.
  std::vector<std::string> sheetStores;
  for (const SheetPlan& plan : kSheetPlans) sheetStores.push_back(platform::UpperAscii(plan.sheet));
  const ReferenceRows reference =
      setup.repair ? ReferenceRows::kWhenNeeded : ReferenceRows::kAtLoad;
  StoresAhead stores(std::move(sheetStores), [reference](std::string_view resource) {
    return LoadEmbeddedStore(resource, reference);
  });
  // Everything the run creates, replaces or deletes stays inside the install root: below it no
  // link is followed.
  setup.files.Confine(setup.root.Folder());
  std::optional<FileSink> fileSink;
  if (setup.sink == nullptr)
    fileSink.emplace(setup.files, setup.repair, setup.inUse, setup.keepGoing);
  RunEvents nobody;
  RunEvents& events = setup.events != nullptr ? *setup.events : nobody;
  KeepGoing keepGoing{setup.log};
  const RunContext context{
      setup.files, setup.root, setup.sink != nullptr ? *setup.sink : *fileSink, ProgressStep,
      events,      &stores,    setup.keepGoing ? &keepGoing : nullptr};
  int code = 0;
  try {
    // The forms go with the application, and their variables with them.
    forms::TApplication app(setup.screen, setup.exitProcess);
    app.Title = kApplicationTitle;
    app.OnException = [&events](const std::string& text, const std::string& detail) {
      events.ErrorShown(text, detail);
    };
    try {
      app.CreateForm(FormProceda);
      app.CreateForm(MenuPrincipal, context);
      // Reached only when the run could not start: the forms stay up until closed.
      app.CreateForm(Variaveis);
      app.Run();
    } catch (const std::exception& error) {
      app.ShowException(error);
    }
    app.Halt(app.ExitCode());
  } catch (const forms::ProcessExit& exit) {
    code = exit.code;
  }
  return code;
}

}  // namespace varnel
