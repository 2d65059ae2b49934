/*
 * Hands an installation the operating system's native file system.
 */
#include "app/RunFileSystem.h"

#include "platform/Native.h"

namespace varnel {

std::unique_ptr<platform::FileSystem> MakeRunFileSystem() {
  return platform::MakeNativeFileSystem();
}

}  // namespace varnel
