// The file system an installation runs on. The program's is the operating system's own
// (app/RunFileSystem.cpp); a benchmark's build of the same program links another definition
// (bench/slow_close_run.cpp), so that the program itself carries no switch for it.
#pragma once

#include <memory>

#include "platform/FileSystem.h"

namespace varnel {

std::unique_ptr<platform::FileSystem> MakeRunFileSystem();

}  // namespace varnel
