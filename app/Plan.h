// The plan-based modes: the write plan of a complete run, and the check of an installed tree
// against it. Both run the installer itself over a read-only view of the file system with a
// sink that records instead of writing, so they see exactly what a run writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "export/InstallRoot.h"
#include "platform/FileSystem.h"

namespace varnel {

// Prints the write plan on `out`; returns the exit code (1 when a sheet could not be loaded).
int ListPlan(platform::FileSystem& files, const InstallRoot& root, std::FILE* out, std::FILE* err);

// What --verify found: the planned files, how many are as installed, and each path (spelled as
// the file system holds it) that is not, by kind; a file that cannot be read with the reason.
struct TreeCheck {
  std::size_t checked = 0;
  std::size_t right = 0;
  std::vector<std::string> missing, different, notRegular, extra;
  std::vector<std::pair<std::string, std::string>> unreadable;  // path, reason
  bool strict = false;
};

// Compares the tree under the install root with the plan: each file missing, different, not a
// regular file (a link, a folder or anything else in its place, or a link in place of btn or
// its edition folder: links are never followed), or extra (in an edition folder, or in btn
// itself besides the edition folders), then a summary, on `out`. A file of another length than
// the planned one is different without being read. Returns 0 when every planned file is there
// and exact, else 1. Extra files are listed without failing the check (Explorer makes Thumbs.db
// and desktop.ini in picture folders, and no installation could take them away), unless
// `strict`. A file that is there but cannot be read is told apart from a missing one, with the
// system's reason, and fails the check too. With `check`, what was found is kept there too.
int VerifyTree(platform::FileSystem& files, const InstallRoot& root, bool strict, std::FILE* out,
               std::FILE* err, TreeCheck* check = nullptr);

}  // namespace varnel
