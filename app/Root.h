// Where a run installs: the install root worked out from a folder given on the command line or
// from the current folder, and the folders that are never taken for the product's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "export/InstallRoot.h"
#include "platform/FileSystem.h"

namespace varnel {

// How ChooseInstallRoot takes what the command line gave.
struct RootRules {
  // How a refusal names the option that gives a folder (see RootOptionName).
  std::string rootOption = "--root";
  // Without a folder given, the current folder's install root is taken only when it shows the
  // product (ShowsTheProduct). For a command line of other installers' switches: a deployment
  // tool starts those in whatever folder it unpacked the program to (its package folder, the
  // user's downloads), never the product's folder on purpose.
  bool currentMustShowProduct = false;
  // A folder given that does not exist is created, that one folder only, when its parent is a
  // folder, as Inno Setup does with /DIR=. Otherwise a missing folder is refused.
  bool createMissingGiven = false;
};

// The install root of `given` (a folder named on purpose, made absolute) or, without one, of
// the current folder. A message for the user in its place when the folder
// given does not exist (and is not created by `rules`) or is not a folder, when the current
// folder cannot be read, when the current folder is one of the operating system's own (a
// deployment tool that starts the program in C:\Windows\System32 must not fill it), or when it
// shows no sign of the product and `rules` ask for one. A folder given on purpose is honoured
// wherever it is. `created`, when given, says whether the folder given was created.
Result<InstallRoot> ChooseInstallRoot(platform::FileSystem& files,
                                      const std::optional<std::string>& given,
                                      const RootRules& rules = {}, bool* created = nullptr);

// Whether `root` holds what the product's folder holds: its dedudodevorud subfolder (where the
// product starts this program from), a btn folder (an installation before this one), or the
// marker file txt\pict.txt (the product asking for its pictures). A product folder that has
// never had its pictures installed has the first or the last.
bool ShowsTheProduct(platform::FileSystem& files, const InstallRoot& root);

// Whether `path` can be made a full path: it fails, with the message saying so, when the
// current folder cannot be read (a relative path, the folder deleted under the process).
Result<void> CheckCurrentFolder(platform::FileSystem& files, const std::string& path);

}  // namespace varnel
