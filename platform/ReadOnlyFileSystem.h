// A view of another file system that reads but never changes anything: every call that would
// create, write, move or delete fails with "access denied" without reaching the disk. The
// plan-based modes (--list, --verify) run the installer over it.
#pragma once

#include <memory>
#include <utility>

#include "platform/FileSystem.h"

namespace platform {

class ReadOnlyFileSystem : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;

  Status SetCurrentDirectory(const std::string&) override { return Refused(); }
  Status CreateDirectory(const std::string&) override { return Refused(); }
  Status CreateFile(const std::string&, bool, std::unique_ptr<File>&) override { return Refused(); }
  Status OpenForAppend(const std::string&, std::unique_ptr<File>&) override { return Refused(); }
  Status MoveReplace(const std::string&, const std::string&) override { return Refused(); }
  Status ReplaceAtRestart(const std::string&, const std::string&) override { return Refused(); }
  bool MayReplaceAtRestart() override { return false; }
  Status DeleteFile(const std::string&) override { return Refused(); }
  // Nothing was written through this view: there is nothing to flush.
  Status FlushFileSystem(const std::string&) override { return Status(); }

 private:
  Status Refused() { return Error(SysError::kAccessDenied); }
};

namespace detail {
struct HeldFileSystem {
  std::unique_ptr<FileSystem> held;
};
}  // namespace detail

// The read-only view of a file system it owns (a reader of its own: FileSystem::OpenReader).
class OwnedReadOnlyFileSystem : private detail::HeldFileSystem, public ReadOnlyFileSystem {
 public:
  explicit OwnedReadOnlyFileSystem(std::unique_ptr<FileSystem> target)
      : detail::HeldFileSystem{std::move(target)}, ReadOnlyFileSystem(*held) {}
};

}  // namespace platform
