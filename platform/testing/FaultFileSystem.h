// A file system that forwards to another and injects failures on request: the Nth call of a
// kind fails with a chosen error, a write comes back short, or the disk is full after a number
// of bytes. Tests use it to reach every error path without a broken disk.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

class FaultFileSystem : public FileSystemWrapper {
 public:
  enum class Op {
    kCreateDirectory,
    kSetCurrentDirectory,
    kCreateFile,
    kWrite,
    kClose,
    kMoveReplace,
    kDeleteFile,
    kFlush,            // File::Flush
    kFlushFileSystem,  // FileSystem::FlushFileSystem
    kFlushTogether,    // FileSystem::FlushTogether: a failure fails every file of the call
    kReplaceAtRestart,
  };

  using FileSystemWrapper::FileSystemWrapper;

  // The `n`th call (counting from 1) of `op` fails with `code` without reaching the inner
  // file system. A failing write writes nothing.
  void FailNth(Op op, int n, SysError code);
  // The close of the `n`th file created (counting from 1, in the order CreateFile made them)
  // fails with `code`, whichever thread closes it and whenever; the handle is closed all the
  // same.
  void FailCloseOfFile(int n, SysError code);
  // The `n`th write writes only its first `bytes` bytes and reports a full disk.
  void ShortWrite(int n, std::size_t bytes);
  // Once `bytes` bytes have been written in all, every further byte fails with a full disk.
  void DiskFullAfter(std::uint64_t bytes) { capacity_ = bytes; }

  // Another program holds the file at `path` open without delete sharing, as a point-of-sale
  // program holds a picture it shows: replacing or deleting it fails with `code` (a sharing
  // violation, as Windows reports it) until Release.
  void Hold(const std::string& path, SysError code = SysError::kSharingViolation);
  void Release(const std::string& path);
  // Whether the process may have files replaced at the next restart (an administrator's). When
  // it may, ReplaceAtRestart keeps its entries here, as the system keeps its pending renames
  // (an entry already there for the same two files is not added again); when it may not, the
  // call goes to the inner file system.
  void AllowReplaceAtRestart(bool allowed) { restartAllowed_ = allowed; }
  struct PendingRename {
    std::string from, to;  // full paths
  };
  std::vector<PendingRename> PendingAtRestart() const;
  // The restart of the computer: every pending entry carried out in order (`from` moved over
  // `to`, no longer held by anyone), and the list emptied.
  void Restart();

  int Calls(Op op) const;
  // Every path passed to a call, in order, prefixed with the call's name ("CreateFile ...").
  const std::vector<std::string>& Journal() const { return journal_; }

  Status SetCurrentDirectory(const std::string& path) override;
  Status CreateDirectory(const std::string& path) override;
  Status CreateFile(const std::string& path, bool mustBeNew, std::unique_ptr<File>& file) override;
  Status MoveReplace(const std::string& from, const std::string& to) override;
  Status ReplaceAtRestart(const std::string& from, const std::string& to) override;
  bool MayReplaceAtRestart() override { return restartAllowed_; }
  Status DeleteFile(const std::string& path) override;
  Status FlushFileSystem(const std::string& path) override;
  // Journals "FlushTogether <number of files>", then each file's flush as File::Flush counts
  // it (so FailNth(kFlush, n) hits the nth file flushed, alone or together).
  void FlushTogether(std::span<File* const> files, std::span<Status> results) override;

 private:
  friend class FaultFile;
  // Counts the call and notes it in the journal; the failure to inject, or success. `number`
  // receives the call's number. Files may be closed on other threads: the counts and the
  // journal are kept under `mutex_`.
  Status Inject(Op op, const char* name, const std::string& path, int* number = nullptr);

  mutable std::mutex mutex_;
  std::map<Op, int> calls_;
  int filesCreated_ = 0;
  std::map<int, SysError> closeFailures_;  // by the file's number
  std::map<std::pair<Op, int>, SysError> failures_;
  std::map<int, std::size_t> shortWrites_;
  std::uint64_t capacity_ = UINT64_MAX;
  std::uint64_t written_ = 0;
  std::vector<std::string> journal_;
  std::map<std::string, SysError> held_;  // by full path, lower-cased
  bool restartAllowed_ = false;
  std::vector<PendingRename> pending_;
};

}  // namespace platform
