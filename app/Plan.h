// The plan-based modes: the write plan of a complete run, and the check of an installed tree
// against it. Both run the installer itself over a read-only view of the file system with a
// sink that records instead of writing, so they see exactly what a run writes.
#pragma once

#include <cstdio>

#include "export/InstallRoot.h"
#include "platform/FileSystem.h"

namespace varnel {

// Prints the write plan on `out`; returns the exit code (1 when a sheet could not be loaded).
int ListPlan(platform::FileSystem& files, const InstallRoot& root, std::FILE* out, std::FILE* err);

// Compares the tree under the install root with the plan: each file missing, different, not a
// regular file (a link, a folder or anything else in its place, or a link in place of btn or
// its edition folder: links are never followed), or extra (in an edition folder, or in btn
// itself besides the edition folders), then a summary, on `out`. A file of another length than
// the planned one is different without being read. Returns 0 when every planned file is there
// and exact, else 1. Extra files are listed without failing the check (Explorer makes Thumbs.db
// and desktop.ini in picture folders, and no installation could take them away), unless
// `strict`.
int VerifyTree(platform::FileSystem& files, const InstallRoot& root, bool strict, std::FILE* out,
               std::FILE* err);

}  // namespace varnel
