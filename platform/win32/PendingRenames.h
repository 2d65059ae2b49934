// The renames Windows carries out at the next restart (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT): the value PendingFileRenameOperations of
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, a list of pairs of NT paths. The file
// system reads it so as not to ask for one rename twice; the package's custom action reads it to
// tell whether the program left files for a restart.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct PendingRename {
  std::wstring from;  // "\??\c:\x\new", as the system keeps it
  std::wstring to;    // the same form, without the "!" that marks a replacement; empty: deleted
};

// The pending renames, in order; none when there are none or they cannot be read.
std::vector<PendingRename> PendingRenames();

// The form the list keeps a full path in: "\??\" and the path without a long-path prefix.
std::wstring PendingRenameForm(const std::wstring& fullPath);

}  // namespace platform
