// The only door to the operating system's file system. Everything above platform/ reaches files
// through this interface, so that the same run works on Windows, on a Linux file server, and
// against the fault-injecting double in tests.
//
// The interface speaks Windows: paths take "/" and "\" alike and read a doubled separator as
// one, names are matched without regard to ASCII case, failures carry Windows error codes and
// the system's own texts. Strings are UTF-8.
//
// Every call that can fail returns a Status: success, or the Windows error code with the
// system's text for it. Nothing is kept between calls, so a failure can be passed on, kept or
// reported by whoever received it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Windows system error codes; the POSIX implementation maps errno onto these.
enum class SysError : std::uint32_t {
  kNone = 0,
  kFileNotFound = 2,       // ERROR_FILE_NOT_FOUND
  kPathNotFound = 3,       // ERROR_PATH_NOT_FOUND
  kTooManyOpenFiles = 4,   // ERROR_TOO_MANY_OPEN_FILES
  kAccessDenied = 5,       // ERROR_ACCESS_DENIED
  kNotEnoughMemory = 8,    // ERROR_NOT_ENOUGH_MEMORY
  kWriteFault = 29,        // ERROR_WRITE_FAULT
  kReadFault = 30,         // ERROR_READ_FAULT
  kSharingViolation = 32,  // ERROR_SHARING_VIOLATION
  kLockViolation = 33,     // ERROR_LOCK_VIOLATION
  kBadNetPath = 53,        // ERROR_BAD_NETPATH
  kHandleDiskFull = 39,    // ERROR_HANDLE_DISK_FULL
  kNotSupported = 50,      // ERROR_NOT_SUPPORTED
  kFileExists = 80,        // ERROR_FILE_EXISTS
  kInvalidParameter = 87,  // ERROR_INVALID_PARAMETER
  kDiskFull = 112,         // ERROR_DISK_FULL
  kInvalidName = 123,      // ERROR_INVALID_NAME
  kDirNotEmpty = 145,      // ERROR_DIR_NOT_EMPTY
  kAlreadyExists = 183,    // ERROR_ALREADY_EXISTS
  kFilenameTooLong = 206,  // ERROR_FILENAME_EXCED_RANGE
  kFileTooLarge = 223,     // ERROR_FILE_TOO_LARGE
};

// The outcome of a call: success, or a Windows error code with the system's text for it.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Error(SysError code, std::string text) { return Status(code, std::move(text)); }

  bool ok() const { return code_ == SysError::kNone; }
  SysError code() const { return code_; }
  // The system's text, as Windows words it ("Access is denied."); empty on success.
  const std::string& text() const { return text_; }
  // The code is one of "something is already there".
  bool Exists() const {
    return code_ == SysError::kFileExists || code_ == SysError::kAlreadyExists;
  }
  // The code says that another program holds the file open (a sharing or lock violation).
  bool InUse() const {
    return code_ == SysError::kSharingViolation || code_ == SysError::kLockViolation;
  }

 private:
  Status(SysError code, std::string text) : code_(code), text_(std::move(text)) {}
  SysError code_ = SysError::kNone;
  std::string text_;
};

// What is at a path. The last name of a path is never followed: a symbolic link (or, on
// Windows, a junction or other reparse point) is reported as itself.
enum class PathKind {
  kMissing,
  kFile,       // a regular file
  kDirectory,  // a folder
  kLink,       // a symbolic link, junction or other reparse point
  kOther,      // anything else: a pipe, a socket, a device
};

struct PathInfo {
  PathKind kind = PathKind::kMissing;
  bool readOnly = false;  // a file without any write permission (the Windows read-only attribute)
};

// What a file or folder is, whatever path names it: its device and inode on Linux, its volume's
// serial number and its file index on Windows. Two paths that lead to one object (through a
// link, a bind mount, another drive letter or another spelling) have the same identity.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileId&) const = default;
};

// Why OpenForAppend refuses what stands at a path: the text of its Status (with the code
// kAccessDenied), said after the file's path by the message that names it.
inline constexpr char kNotARegularFile[] = "it is not a regular file.";
inline constexpr char kALinkStandsThere[] = "it is a link; a log is never written through one.";
inline constexpr char kAnotherUsersFile[] =
    "it belongs to another user, in a folder others can write; a log is never written to such "
    "a file.";
// "it has N names (a hard link to a file elsewhere); ..."
std::string ManyNamesText(unsigned long names);

// An open file, written front to back. Destroying an open file closes it.
class File {
 public:
  virtual ~File() = default;
  // Writes the parts one after another, all of them or fail: a write that stops short (a full
  // disk) is an error. A file system may gather the parts into one system call.
  virtual Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) = 0;
  Status Write(const void* data, std::size_t size) {
    const std::span<const std::uint8_t> part(static_cast<const std::uint8_t*>(data), size);
    return WriteParts(std::span(&part, 1));
  }
  // Puts the data written so far on the disk (fdatasync, FlushFileBuffers), so that a power
  // cut after it cannot leave the file shorter or emptier than written.
  virtual Status Flush() = 0;
  // Closes the handle; an error when the system reports a failure (data not flushed).
  virtual Status Close() = 0;
  // Whether this file, written and then closed, can still be put on the disk by
  // FileSystem::FlushTogether through `keeper`, an open file of the same batch opened before
  // this one: on Linux when both lie on one file system, whose syncfs through `keeper` reports
  // every failure to write back since `keeper` was opened. Windows flushes a file through its
  // own handle only: never.
  virtual bool FlushableClosedWith(const File& keeper) const {
    (void)keeper;
    return false;
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The process's current directory in Windows form ("c:\vexon7" or "\\server\share" on
  // Windows, "z:\home\ana\vexon7" for a POSIX path), never with a trailing separator except a
  // root. An error when the system cannot say (a folder deleted under the process).
  virtual Status CurrentDirectory(std::string& directory) = 0;
  virtual Status SetCurrentDirectory(const std::string& path) = 0;

  // Keeps every later call inside `root`, the folder a run installs into. The folders below
  // it are opened without following symbolic links or reparse points: a link standing for one
  // of them is taken like a file standing there (a path through it is not found), and a link
  // at the end of a path below it is never written or read through (it is replaced or
  // deleted as itself). So nothing outside `root` is created, replaced or deleted through a
  // link. `root` itself and the folders above it are the user's choice and are followed; on a
  // host with case-sensitive names, a root that spells the current directory (or a folder it
  // runs through) in another case names that folder. Paths outside `root` are unaffected.
  virtual void Confine(const std::string& root) = 0;

  // Creates one directory; its parent must exist.
  virtual Status CreateDirectory(const std::string& path) = 0;

  // Creates a file for writing, truncating one that exists (create-always), or, with
  // `mustBeNew`, failing with kFileExists when anything exists at the path: a new file is made
  // where nothing stands, never through a link (one leading nowhere counts as something there)
  // and never opening what stands there (a pipe or a device is not waited on).
  virtual Status CreateFile(const std::string& path, bool mustBeNew,
                            std::unique_ptr<File>& file) = 0;

  // Opens a file for adding to its end, creating it when missing; others may read it
  // meanwhile. Each write goes to the end of the file as it is then (a log). What stands at the
  // path is opened only when it is a regular file of its own: a link at its name (leading
  // anywhere or nowhere) is never followed, and a pipe or a device is never opened or waited
  // on (kNotARegularFile, kALinkStandsThere); a file with another name too (a hard link) is
  // refused (ManyNamesText), and so, on Linux, is a file of another user in a folder that
  // others may write in (kAnotherUsersFile). Such refusals carry kAccessDenied and that text.
  virtual Status OpenForAppend(const std::string& path, std::unique_ptr<File>& file) = 0;

  // Replaces `to` by `from` in one step (both in the same folder); `to` may or may not exist.
  // A file at `to` that another program holds open, so that it cannot be replaced now, fails
  // with kSharingViolation (or kLockViolation), never with kAccessDenied, which stays for a
  // read-only file or a refusal of the system's.
  virtual Status MoveReplace(const std::string& from, const std::string& to) = 0;
  // MoveReplace of `from`, open as `file` (made by this file system), through its handle where
  // the system renames an open file (Windows): the same checks and outcomes, without opening
  // `from` again. kNotSupported where it cannot (here, and for a file made outside the
  // confined root): the caller then closes the file and calls MoveReplace.
  virtual Status MoveReplaceOpen(File& file, const std::string& from, const std::string& to) {
    (void)file;
    (void)from;
    (void)to;
    return Error(SysError::kNotSupported);
  }

  // Has the system put `from` in the place of `to` (both in one folder) at the next restart of
  // the computer, replacing it: for a file another program holds open until then. An entry
  // already waiting for the same two files is not added again. Where the system has no such
  // thing (POSIX, where a rename replaces an open file anyway), kNotSupported.
  virtual Status ReplaceAtRestart(const std::string& from, const std::string& to) {
    (void)from, (void)to;
    return Error(SysError::kNotSupported);
  }
  // Whether this process may have files replaced at the next restart: on Windows, when it runs
  // as an administrator or as LocalSystem.
  virtual bool MayReplaceAtRestart() { return false; }

  // What is at the path; kMissing also when it cannot be looked at.
  virtual PathInfo Inspect(const std::string& path) = 0;
  // The identity of what the path leads to, every link on its way and at its end followed:
  // where a path really leads, whatever its spelling. An error when nothing is there.
  virtual Status Identify(const std::string& path, FileId& id) = 0;
  // A regular file exists at the path.
  bool FileExists(const std::string& path) { return Inspect(path).kind == PathKind::kFile; }

  virtual Status DeleteFile(const std::string& path) = 0;

  // Puts everything written so far to the file system holding `path` on the disk (syncfs on
  // Linux), an error when the system reports that some of it could not be written. Windows
  // lets only administrators flush a whole volume, so there it does nothing: see
  // File::Flush.
  virtual Status FlushFileSystem(const std::string& path) = 0;

  // Puts the data written so far to each of `files` (files of this file system) on the disk,
  // as File::Flush does for one, paying for the lot about what one flush costs: `results[i]`
  // receives files[i]'s outcome (`results` holds as many as `files`). files[0] is open; a
  // null among the others stands for a file closed since it was written, which
  // FlushableClosedWith(*files[0]) allowed. Here each file is flushed in turn; the Linux file
  // system flushes each file system they lie on once (syncfs) and asks an open file itself
  // only when that reports a failure, so that a failure is still told for the file it hit (a
  // closed file cannot be asked: each is told the failure); the Windows one issues the files'
  // flushes at once, on threads of its own.
  virtual void FlushTogether(std::span<File* const> files, std::span<Status> results) {
    for (std::size_t i = 0; i < files.size() && i < results.size(); ++i)
      results[i] = files[i] != nullptr ? files[i]->Flush() : ClosedUnflushed();
  }

  // The names in a folder (files and folders, without "." and ".."), in no particular order.
  virtual Status ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // The whole content of a regular file of at most `limit` bytes; an error when any part of it
  // cannot be read. A longer file is not read at all: its length, as the system gives it (64
  // bits on every build), is compared with `limit` before anything is allocated, and it fails
  // with kFileTooLarge. So a file of any size standing where a small one is expected (a sparse
  // file of terabytes costs its maker nothing) costs one look at its length. A file that grows
  // while it is read is read up to the length it had.
  virtual Status ReadFile(const std::string& path, std::uint64_t limit,
                          std::vector<std::uint8_t>& bytes) = 0;

  // The path made absolute and normalised in Windows form: "/" become "\", doubled separators
  // single, "." and ".." resolved.
  virtual std::string FullPath(const std::string& path) = 0;
  // FullPath with each name that exists spelled as the file system holds it (the run's
  // "vexon7" may be "Vexon7" on the disk; Windows shows drive letters in capitals), for what
  // the run shows people: its log and report. The names from the first one missing on stay as
  // given. Only the text changes: paths are compared and opened in FullPath's form.
  virtual std::string SpelledPath(const std::string& path) { return FullPath(path); }

  // The system's text for an error code, as Windows words it, without a line break at its end.
  virtual std::string ErrorText(SysError code) = 0;

  // A file system of its own for reading on another thread, confined like this one is now
  // (nothing below the root is reached through a link; a link, a folder or anything that is not
  // a regular file at the end of a path is refused by ReadFile exactly as here). It shares no
  // state with this one, so each can be used on its own thread, and it refuses every change.
  // It does not hear of a later Confine. Null where that is not offered: callers then read
  // through this file system, on its thread.
  virtual std::unique_ptr<FileSystem> OpenReader() { return nullptr; }
  // How many files a caller may hold open at once besides what this file system keeps open
  // itself (the run's close pool holds no more): where the process may have only so many open
  // (ulimit -n), a share of what is left after the run's own few. A number no run reaches where
  // there is no such limit.
  virtual std::size_t FilesToKeepOpen() { return kManyFiles; }
  // What FlushTogether tells a closed file it cannot flush (a file system that never allows
  // one to close before its flush is never given one).
  Status ClosedUnflushed() { return Error(SysError::kWriteFault); }
  static constexpr std::size_t kManyFiles = 1 << 20;

  // A failure with `code` and this system's text for it.
  Status Error(SysError code) { return Status::Error(code, ErrorText(code)); }
};

// Flushes each of `files` (File::Flush) on up to `threads` threads at once, `results[i]`
// receiving files[i]'s outcome: flushes that each wait for the disk wait together.
void FlushEachAtOnce(std::span<File* const> files, std::span<Status> results, std::size_t threads);

// Forwards every call to another file system. A file system that changes a few calls of
// another (a fault injector, a read-only view) derives from it and overrides only those.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  FileSystem& target() const { return target_; }

  Status CurrentDirectory(std::string& directory) override {
    return target_.CurrentDirectory(directory);
  }
  Status SetCurrentDirectory(const std::string& path) override {
    return target_.SetCurrentDirectory(path);
  }
  void Confine(const std::string& root) override { target_.Confine(root); }
  Status CreateDirectory(const std::string& path) override { return target_.CreateDirectory(path); }
  Status CreateFile(const std::string& path, bool mustBeNew, std::unique_ptr<File>& file) override {
    return target_.CreateFile(path, mustBeNew, file);
  }
  Status OpenForAppend(const std::string& path, std::unique_ptr<File>& file) override {
    return target_.OpenForAppend(path, file);
  }
  Status MoveReplace(const std::string& from, const std::string& to) override {
    return target_.MoveReplace(from, to);
  }
  Status ReplaceAtRestart(const std::string& from, const std::string& to) override {
    return target_.ReplaceAtRestart(from, to);
  }
  bool MayReplaceAtRestart() override { return target_.MayReplaceAtRestart(); }
  PathInfo Inspect(const std::string& path) override { return target_.Inspect(path); }
  Status Identify(const std::string& path, FileId& id) override {
    return target_.Identify(path, id);
  }
  Status DeleteFile(const std::string& path) override { return target_.DeleteFile(path); }
  Status FlushFileSystem(const std::string& path) override { return target_.FlushFileSystem(path); }
  void FlushTogether(std::span<File* const> files, std::span<Status> results) override {
    target_.FlushTogether(files, results);
  }
  Status ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    return target_.ListDirectory(path, names);
  }
  Status ReadFile(const std::string& path, std::uint64_t limit,
                  std::vector<std::uint8_t>& bytes) override {
    return target_.ReadFile(path, limit, bytes);
  }
  std::string FullPath(const std::string& path) override { return target_.FullPath(path); }
  std::string SpelledPath(const std::string& path) override { return target_.SpelledPath(path); }
  std::string ErrorText(SysError code) override { return target_.ErrorText(code); }
  std::size_t FilesToKeepOpen() override { return target_.FilesToKeepOpen(); }
  // None: a reader of the target's own would read past whatever this wrapper changes.
  std::unique_ptr<FileSystem> OpenReader() override { return nullptr; }

 private:
  FileSystem& target_;
};

// The text Windows gives for a code (the English wording); "Unknown error N." for others. The
// POSIX file system and the test doubles use it; the Win32 one asks the system instead.
std::string WindowsErrorText(SysError code);

// The common part of ReadFile: reads a file whose length the system gave as `length`, when that
// is at most `limit`, into `bytes`, by `read(buffer, size, got)` (which reads up to `size` bytes
// at the file's position, `got` 0 at its end), in pieces of at most `piece` bytes. A longer file
// fails with kFileTooLarge from `files` before anything is allocated. The file is read up to
// the length looked at: one that shrank meanwhile is read as it is now, one that grew, as it was.
template <typename Read>
Status ReadUpTo(FileSystem& files, std::uint64_t length, std::uint64_t limit,
                std::vector<std::uint8_t>& bytes, Read&& read,
                std::size_t piece = std::size_t{1} << 20) {
  bytes.clear();
  // Compared as 64 bits before anything becomes a size_t: on a 32-bit build a length of 4 GiB
  // and more would otherwise be cut to its low 32 bits.
  if (length > limit || length > static_cast<std::uint64_t>(SIZE_MAX))
    return files.Error(SysError::kFileTooLarge);
  bytes.resize(static_cast<std::size_t>(length));
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t got = 0;
    if (Status s = read(bytes.data() + done, std::min(bytes.size() - done, piece), got); !s.ok()) {
      bytes.clear();
      return s;
    }
    if (got == 0) break;  // the file is shorter now than when it was looked at
    done += got;
  }
  bytes.resize(done);
  return Status();
}

}  // namespace platform
