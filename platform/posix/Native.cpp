/*
 * Builds the native file system as a PosixFileSystem with the process's umask; its empty drive map
 * becomes drive z: at "/".
 */
#include "platform/Native.h"

#include "platform/posix/PosixFileSystem.h"

namespace platform {

std::unique_ptr<FileSystem> MakeNativeFileSystem() {
  return std::make_unique<PosixFileSystem>(std::map<char, std::string>{}, ProcessUmask());
}

}  // namespace platform
