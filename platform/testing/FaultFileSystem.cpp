/*
 * Wraps every file the inner file system creates in a FaultFile and sends each counted call
 * through Inject, which numbers calls per kind under `mutex_`, journals them, and returns any
 * failure planned for that number before the inner file system is reached. Writes meet the
 * short-write plan and the capacity limit in WriteOne, and a close fails by the file's creation
 * number. Held paths block MoveReplace and DeleteFile until Release or Restart. ReplaceAtRestart
 * may queue entries that Restart carries out, and FlushTogether counts each file's flush as a
 * Flush, so planned flush failures hit files flushed either way.
 */
#include "platform/testing/FaultFileSystem.h"

#include <algorithm>

#include "platform/Text.h"

namespace platform {

class FaultFile : public File {
 public:
  FaultFile(FaultFileSystem& fs, std::unique_ptr<File> inner, int number)
      : fs_(fs), inner_(std::move(inner)), number_(number) {}

  // Each part is one write as the fault plan counts them.
  Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
    for (const auto& part : parts) {
      // The first failing part ends the call: parts before it stay written, and parts after it are
      // neither written nor counted.
      if (Status s = WriteOne(part); !s.ok()) return s;
    }
    return Status();
  }

  Status Flush() override {
    if (Status s = fs_.Inject(FaultFileSystem::Op::kFlush, "Flush", ""); !s.ok()) return s;
    return inner_->Flush();
  }

  File& Inner() { return *inner_; }
  const File& Inner() const { return *inner_; }

  bool FlushableClosedWith(const File& keeper) const override {
    // Only a FaultFile keeper is compared, through both inner files; any other keeper gives false.
    const auto* other = dynamic_cast<const FaultFile*>(&keeper);
    return other != nullptr && inner_->FlushableClosedWith(other->Inner());
  }

  Status Close() override {
    Status injected = fs_.Inject(FaultFileSystem::Op::kClose, "Close", "");
    if (injected.ok()) {
      const std::lock_guard<std::mutex> hold(fs_.mutex_);
      if (auto it = fs_.closeFailures_.find(number_); it != fs_.closeFailures_.end())
        injected = fs_.Error(it->second);
    }
    // The inner handle is closed even when a failure was injected, and an injected failure is
    // reported over the close's own result.
    const Status closed = inner_->Close();
    return injected.ok() ? closed : injected;
  }

 private:
  Status WriteOne(std::span<const std::uint8_t> part) {
    int n = 0;
    if (Status s =
            fs_.Inject(FaultFileSystem::Op::kWrite, "Write", std::to_string(part.size()), &n);
        !s.ok())
      return s;
    std::size_t allowed = part.size();
    // A planned short write only lowers the size. For example, a 100-byte part with ShortWrite(n,
    // 30) writes 30 bytes and then reports a full disk.
    if (auto it = fs_.shortWrites_.find(n); it != fs_.shortWrites_.end() && it->second < allowed)
      allowed = it->second;
    // With a capacity of 50 and 40 bytes written, the room is 10, so a 25-byte part writes 10 and
    // reports a full disk; the min keeps the room at zero if the capacity is set below what was
    // already written.
    const std::uint64_t room = fs_.capacity_ - std::min(fs_.capacity_, fs_.written_);
    if (allowed > room) allowed = static_cast<std::size_t>(room);
    if (allowed > 0) {
      // When the inner write fails, `written_` is not advanced, so the capacity counts only bytes
      // the inner file took.
      if (Status s = inner_->Write(part.data(), allowed); !s.ok()) return s;
      fs_.written_ += allowed;
    }
    if (allowed < part.size()) return fs_.Error(SysError::kDiskFull);
    return Status();
  }

  FaultFileSystem& fs_;
  std::unique_ptr<File> inner_;
  const int number_;  // the how-manieth file created
};

void FaultFileSystem::FailNth(Op op, int n, SysError code) {
  const std::lock_guard<std::mutex> hold(mutex_);
  failures_[{op, n}] = code;
}

void FaultFileSystem::FailCloseOfFile(int n, SysError code) {
  const std::lock_guard<std::mutex> hold(mutex_);
  closeFailures_[n] = code;
}

void FaultFileSystem::ShortWrite(int n, std::size_t bytes) {
  shortWrites_[n] = bytes;
}

int FaultFileSystem::Calls(Op op) const {
  const std::lock_guard<std::mutex> hold(mutex_);
  auto it = calls_.find(op);
  return it == calls_.end() ? 0 : it->second;
}

Status FaultFileSystem::Inject(Op op, const char* name, const std::string& path, int* number) {
  SysError failure = SysError::kNone;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    // The map entry starts at zero, so the first call is number 1, matching FailNth's numbering.
    const int n = ++calls_[op];
    if (number != nullptr) *number = n;
    journal_.push_back(std::string(name) + " " + path);
    if (auto it = failures_.find({op, n}); it != failures_.end()) failure = it->second;
  }
  return failure == SysError::kNone ? Status() : Error(failure);
}

Status FaultFileSystem::SetCurrentDirectory(const std::string& path) {
  if (Status s = Inject(Op::kSetCurrentDirectory, "SetCurrentDirectory", path); !s.ok()) return s;
  return FileSystemWrapper::SetCurrentDirectory(path);
}

Status FaultFileSystem::CreateDirectory(const std::string& path) {
  if (Status s = Inject(Op::kCreateDirectory, "CreateDirectory", path); !s.ok()) return s;
  return FileSystemWrapper::CreateDirectory(path);
}

Status FaultFileSystem::CreateFile(const std::string& path, bool mustBeNew,
                                   std::unique_ptr<File>& file) {
  // Cleared first, so on any failure the caller holds no file.
  file.reset();
  if (Status s = Inject(Op::kCreateFile, "CreateFile", path); !s.ok()) return s;
  std::unique_ptr<File> inner;
  if (Status s = FileSystemWrapper::CreateFile(path, mustBeNew, inner); !s.ok()) return s;
  int number = 0;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    number = ++filesCreated_;
  }
  file = std::make_unique<FaultFile>(*this, std::move(inner), number);
  return Status();
}

void FaultFileSystem::Hold(const std::string& path, SysError code) {
  const std::lock_guard<std::mutex> hold(mutex_);
  held_[LowerAscii(FullPath(path))] = code;
}

void FaultFileSystem::Release(const std::string& path) {
  const std::lock_guard<std::mutex> hold(mutex_);
  held_.erase(LowerAscii(FullPath(path)));
}

std::vector<FaultFileSystem::PendingRename> FaultFileSystem::PendingAtRestart() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return pending_;
}

void FaultFileSystem::Restart() {
  std::vector<PendingRename> pending;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    pending.swap(pending_);
    held_.clear();  // every program ended
  }
  // Goes straight to the inner file system: these renames are not counted, journaled or stopped by
  // a hold, and their failures are ignored.
  for (const PendingRename& rename : pending)
    (void)FileSystemWrapper::MoveReplace(rename.from, rename.to);
}

Status FaultFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  if (Status s = Inject(Op::kMoveReplace, "MoveReplace", from + " -> " + to); !s.ok()) return s;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    // Looked up by the lower-cased full path, so two spellings of one path meet the same hold.
    if (auto it = held_.find(LowerAscii(FullPath(to))); it != held_.end()) return Error(it->second);
  }
  return FileSystemWrapper::MoveReplace(from, to);
}

Status FaultFileSystem::ReplaceAtRestart(const std::string& from, const std::string& to) {
  if (Status s = Inject(Op::kReplaceAtRestart, "ReplaceAtRestart", from + " -> " + to); !s.ok())
    return s;
  if (!restartAllowed_) return FileSystemWrapper::ReplaceAtRestart(from, to);
  const PendingRename rename{FullPath(from), FullPath(to)};
  const std::lock_guard<std::mutex> hold(mutex_);
  // An entry naming the same two files, compared without regard to case, is not added again,
  // though the call was still counted and journaled.
  for (const PendingRename& pending : pending_)
    if (EqualsIgnoreAsciiCase(pending.from, rename.from) &&
        EqualsIgnoreAsciiCase(pending.to, rename.to))
      return Status();
  pending_.push_back(rename);
  return Status();
}

Status FaultFileSystem::DeleteFile(const std::string& path) {
  if (Status s = Inject(Op::kDeleteFile, "DeleteFile", path); !s.ok()) return s;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (auto it = held_.find(LowerAscii(FullPath(path))); it != held_.end())
      return Error(it->second);
  }
  return FileSystemWrapper::DeleteFile(path);
}

Status FaultFileSystem::FlushFileSystem(const std::string& path) {
  if (Status s = Inject(Op::kFlushFileSystem, "FlushFileSystem", path); !s.ok()) return s;
  return FileSystemWrapper::FlushFileSystem(path);
}

void FaultFileSystem::FlushTogether(std::span<File* const> files, std::span<Status> results) {
  const Status together = Inject(Op::kFlushTogether, "FlushTogether", std::to_string(files.size()));
  // Each file's flush is counted as a Flush too, closed files' included, so that the nth flush
  // fails whichever way it is asked for; the files that pass on are flushed together below,
  // the first file leading them still when its own flush was made to fail, since the closed
  // files are flushed through it.
  constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
  std::vector<File*> inner;
  std::vector<std::size_t> at;
  // Stops at the shorter span; any further results are left as they were.
  for (std::size_t i = 0; i < files.size() && i < results.size(); ++i) {
    auto* ours = dynamic_cast<FaultFile*>(files[i]);
    // A failed FlushTogether gives every file that failure, and no per-file Flush is counted.
    if (!together.ok()) {
      results[i] = together;
    } else if (files[i] != nullptr && ours == nullptr) {
      results[i] = files[i]->Flush();
    } else if (Status s = Inject(Op::kFlush, "Flush", ""); !s.ok()) {
      results[i] = s;
      // For example, with files A and B where A's flush is made to fail, A's inner file still goes
      // first with `kNowhere`, B's goes second with index 1, and only `results[1]` takes the joint
      // result.
      if (i == 0 && ours != nullptr) {
        inner.push_back(&ours->Inner());
        at.push_back(kNowhere);
      }
    } else {
      inner.push_back(ours != nullptr ? &ours->Inner() : nullptr);
      at.push_back(i);
    }
  }
  // Sized to `inner`, so each index k pairs `flushed[k]` with `at[k]`.
  std::vector<Status> flushed(inner.size());
  if (!inner.empty()) FileSystemWrapper::FlushTogether(inner, flushed);
  for (std::size_t k = 0; k < at.size(); ++k)
    if (at[k] != kNowhere) results[at[k]] = std::move(flushed[k]);
}

}  // namespace platform
