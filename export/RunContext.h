// What a run works with, handed to each form and sheet when it is created: the file system,
// the install root, where the pictures go, the progress gauge, and who listens to its events.
// Program main builds it (see RunInstaller); nothing of a run is reached any other way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "export/InstallRoot.h"
#include "export/PictureSinks.h"
#include "export/RunEvents.h"
#include "export/StoresAhead.h"
#include "platform/FileSystem.h"

namespace varnel {

// What a run that goes on past the files it cannot write (--keep-going) keeps as it goes.
struct KeepGoing {
  // The log's full path, which the error boxes name; empty when no log is kept.
  std::string log;
  // The files kept so far to replace a file another program held, at the next restart.
  std::size_t atRestart = 0;
};

struct RunContext {
  platform::FileSystem& files;
  const InstallRoot& root;
  // Receives every picture the export primitives write.
  PictureSink& sink;
  // One progress step of the run: the gauge's Progress plus one (nothing when there is none).
  std::function<void()> progressStep;
  RunEvents& events;
  // Loads the sheets' stores ahead of them; null: each sheet loads its own when created.
  StoresAhead* stores = nullptr;
  // Set for a run that goes on past the files it cannot write: each sheet then runs to its end
  // and shows its failed files in one error box there. Null: a sheet stops at its first.
  KeepGoing* keepGoing = nullptr;
};

}  // namespace varnel
