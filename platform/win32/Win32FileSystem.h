// The file system of a Windows host, over the wide-character Win32 API.
//
// Paths arrive and leave as UTF-8 and are converted to UTF-16 only at the API boundary, so
// folder names outside the ANSI code page work. Windows itself does the path handling ("/" and
// "\" alike, doubled separators, case-blind names). A path too long for the plain API is made
// absolute and given the "\\?\" prefix, so long install roots work too. Failures keep the
// system's own error code, known to platform::SysError or not.
//
// Below the folder given to Confine (the install root), each folder on a path's way is opened
// once with FILE_FLAG_OPEN_REPARSE_POINT and checked: a junction, symbolic link or other
// reparse point there stops the path as a file standing there would (path not found). The
// handle stays open without FILE_SHARE_DELETE, so the folder it checked cannot be renamed,
// deleted or replaced by a link while the run goes on, and the path keeps naming it. A reparse
// point at the end of a path is never written or read through either.
//
// The reparse attribute alone is not trusted: Wine shows a host's symbolic link to a file as a
// plain file and opens its target. So every name below the root is opened (never created
// through: CREATE_NEW first, an existing name then opened) and the handle must prove that it is
// the object named: its final path (GetFinalPathNameByHandleW) must be the root's own final
// path with the name below it, compared without regard to case, so that a root reached through
// a link, a mapped drive or a UNC path still works. Anything else is a link standing there:
// nothing is read, written or deleted through it, and deleting it removes only its name (a new
// empty file is moved over the name, which replaces the link itself, and is then deleted).
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/FileSystem.h"

namespace platform {

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem() = default;
  ~Win32FileSystem() override;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;

  Status CurrentDirectory(std::string& directory) override;
  Status SetCurrentDirectory(const std::string& path) override;
  void Confine(const std::string& root) override;
  Status CreateDirectory(const std::string& path) override;
  Status CreateFile(const std::string& path, bool mustBeNew, std::unique_ptr<File>& file) override;
  Status OpenForAppend(const std::string& path, std::unique_ptr<File>& file) override;
  // A file held open by another program without delete sharing refuses the replacement with
  // ERROR_ACCESS_DENIED, which Windows also gives for a read-only file: a refusal at a file
  // that is not read-only is told as the sharing violation it is.
  Status MoveReplace(const std::string& from, const std::string& to) override;
  // Renames a file this file system made new below the root through its handle.
  Status MoveReplaceOpen(File& file, const std::string& from, const std::string& to) override;
  // MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT, once: an entry of the system's pending renames
  // (PendingFileRenameOperations) that already moves `from` over `to` is not added again.
  Status ReplaceAtRestart(const std::string& from, const std::string& to) override;
  // An administrator (a token with the Administrators group enabled) or LocalSystem.
  bool MayReplaceAtRestart() override;
  PathInfo Inspect(const std::string& path) override;
  Status Identify(const std::string& path, FileId& id) override;
  Status DeleteFile(const std::string& path) override;
  // Does nothing: flushing a volume needs administrator rights; a replaced file is flushed
  // before it is moved into place instead (see FlushTogether).
  Status FlushFileSystem(const std::string&) override { return Status(); }
  // The files' FlushFileBuffers issued at once, on threads of their own: each waits for the
  // disk, and waiting together costs about one wait.
  void FlushTogether(std::span<File* const> files, std::span<Status> results) override {
    FlushEachAtOnce(files, results, kFlushThreads);
  }
  static constexpr std::size_t kFlushThreads = 16;
  Status ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  Status ReadFile(const std::string& path, std::uint64_t limit,
                  std::vector<std::uint8_t>& bytes) override;
  std::string FullPath(const std::string& path) override;
  std::string SpelledPath(const std::string& path) override;
  std::string ErrorText(SysError code) override;
  // A second file system confined to the same root, read-only, for another thread: it checks
  // the folders on its way itself and shares nothing with this one.
  std::unique_ptr<FileSystem> OpenReader() override;

 private:
  // MoveReplace, through `opened` (a handle with delete access on `from`) when it is given.
  Status MoveReplaceThrough(void* opened, const std::string& from, const std::string& to);
  friend class Win32File;
  // The calling thread's last Win32 error, with the system's text.
  Status SystemError();
  // The UTF-16 form of `path` for a file API call: as given when short, else absolute with the
  // long-path prefix. An error when the text is not valid UTF-8 or holds NUL.
  Status ApiPath(const std::string& path, std::wstring& out);
  // ApiPath, and when the path lies below the confined root, its folders checked as described
  // above: those on its way, and with `lastIsFolder` the last name too. `below` tells whether
  // it lies below the root; `full` receives its full path in plain form.
  Status CheckedPath(const std::string& path, std::wstring& out, bool lastIsFolder,
                     bool* below = nullptr, std::wstring* full = nullptr);
  // Opens and checks one folder below the root, or finds it checked already.
  Status CheckFolder(const std::wstring& folder);
  // Opens the name `full` (plain full path below the root; `api` its form for the calls)
  // without following a link at it. `link` tells that the handle is not the object named (a
  // reparse point, or a handle whose final path is elsewhere); the handle is then still open.
  Status OpenBelow(const std::wstring& api, const std::wstring& full, unsigned long access,
                   unsigned long share, unsigned long disposition, unsigned long flags,
                   void*& handle, bool& link);
  // The handle is open on the object named by `full` (below the root).
  bool IsNamed(void* handle, const std::wstring& full);
  // CreateFile for a name below the root.
  Status CreateBelow(const std::wstring& api, const std::wstring& full, bool mustBeNew,
                     std::unique_ptr<File>& file);
  // Whether the handle OpenForAppend opened at `api` (`made`: a file it made new) may be kept
  // as a log: a regular file, not a link, with no other name, and (where the system tells final
  // paths) the object its folder holds under its name.
  Status CheckLogHandle(void* handle, const std::wstring& api, bool made);
  // Removes the link standing at `full` as itself: a new empty file beside it is moved over
  // its name, then deleted.
  Status RemoveLinkName(const std::wstring& api, const std::wstring& full);

  // The confined root, full and lower-case, without a trailing separator; empty when none.
  std::wstring root_;
  // The root's own final path (FinalPathOf); empty when the system cannot tell it, and then
  // only the reparse attribute tells a link.
  std::wstring rootFinal_;
  // The folders below the root found to be real folders, by lower-case full path, with the
  // handle that keeps each in place.
  std::unordered_map<std::wstring, void*> folders_;
  // Whether a name below the root (its full plain path) was seen standing: its folder is listed
  // at the first question about it, then kept in step with this file system's own changes. A
  // file made new where one is seen is refused at once, without asking the system: a rerun's
  // every write. Only a hint: a name someone else deleted meanwhile is then written as a
  // replacement, which puts it in place all the same.
  bool SeenStanding(const std::wstring& full);
  void NoteStanding(const std::wstring& full, bool standing);
  std::unordered_map<std::wstring, std::unordered_set<std::wstring>> standing_;
  static constexpr std::size_t kFolderHandles = 64;
  // Folders SpelledPath found, by lower-case full path, as the disk spells them.
  std::unordered_map<std::wstring, std::wstring> spelled_;
  static constexpr std::size_t kSpelledFolders = 1024;
};

// The final path of the object `handle` is open on, lower-case and in plain form (d:\x,
// \\server\share\x); empty when the system cannot tell it.
std::wstring FinalPathOf(void* handle);
// The final path (as FinalPathOf) of the folder `folder` names, links on its way followed.
std::wstring FolderFinalPath(const std::wstring& folder);

// Marks the file `handle` is open on (with DELETE access) to be deleted when it closes: the
// object the handle was checked to be, whatever its name stands for by then.
bool DeleteOnClose(void* handle);

// UTF-8 <-> UTF-16 for the API boundary. Widen fails on invalid UTF-8 and on NUL bytes.
bool Widen(const std::string& utf8, std::wstring& out);
std::string Narrow(const std::wstring& utf16);

}  // namespace platform
