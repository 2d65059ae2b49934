#include "platform/win32/RootFileLock.h"

#include "platform/win32/Windows.h"

#include "platform/win32/Win32FileSystem.h"

namespace platform {

namespace {

class FileLock : public InstanceLock {
 public:
  explicit FileLock(HANDLE handle) : handle_(handle) {}
  ~FileLock() override {
    // Deleted while still locked: the name goes when the handle closes, which also ends the
    // lock, so no other run can have taken the file meanwhile.
    DeleteOnClose(handle_);
    CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

RootLock Outcome(RootLock::Outcome outcome, std::string reason = std::string()) {
  RootLock result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  return result;
}

// The system's text for a Win32 error code.
std::string Text(Win32FileSystem& files, DWORD code) {
  return files.ErrorText(static_cast<SysError>(code));
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

RootLock LockRootFile(const std::string& installRoot) {
  Win32FileSystem files;
  std::wstring path, root;
  if (!Widen(files.FullPath(installRoot + "\\" + kRootLockFileName), path) ||
      !Widen(files.FullPath(installRoot + "\\"), root))
    return Outcome(RootLock::Outcome::kFailed, "its name cannot be used for a lock file.");
  // The long-path form where the plain calls would not take the path.
  if (path.size() >= MAX_PATH - 12 && path.rfind(L"\\\\", 0) != 0) path = L"\\\\?\\" + path;
  // The handle must be open on the file of that name in the root itself: under Wine a host's
  // symbolic link to a file is no reparse point, and opening it opens what it leads to. The
  // root's own final path is where the root really is (through links, mapped drives, shares).
  std::wstring expected = FolderFinalPath(root);
  if (!expected.empty()) {
    if (expected.back() != L'\\') expected += L'\\';
    std::wstring name;
    Widen(kRootLockFileName, name);
    expected += name;
  }
  const auto named = [&](HANDLE handle) {
    return expected.empty() || FinalPathOf(handle) == expected;
  };
  const std::string file = std::string("the lock file ") + kRootLockFileName;
  const std::string notAFile =
      "something other than a file stands at " + std::string(kRootLockFileName) + " there.";
  // A run deletes the lock file at its end; one it could not delete would stay behind, so a
  // read-only one is refused, and left as it is.
  const std::string readOnly = file + " there is read-only, and a run must delete it at its " +
                               "end: delete it (or clear its read-only attribute) and start " +
                               "again.";
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  for (int attempt = 0;; ++attempt) {
    // Made new where the name is free, so that nothing is created through a link standing at
    // it (a dangling one counts as something there); an existing name is opened as itself and
    // then checked.
    bool made = true;
    HANDLE handle =
        CreateFileW(path.c_str(), kAccess, kShareAll, nullptr, CREATE_NEW, kFlags, nullptr);
    DWORD error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      made = false;
      handle =
          CreateFileW(path.c_str(), kAccess, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr);
      error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
      // Taken, yet nothing there opens: a link leading nowhere, or a file a previous holder
      // deleted meanwhile, which the next attempt tells apart.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        if (attempt >= 50) return Outcome(RootLock::Outcome::kFailed, notAFile);
        Sleep(20);
        continue;
      }
    }
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return Outcome(RootLock::Outcome::kFailed, notAFile);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return Outcome(RootLock::Outcome::kFailed, readOnly);
      // A file a previous holder is deleting refuses new opens for a moment.
      if (error == ERROR_ACCESS_DENIED && attempt < 50) {
        Sleep(20);
        continue;
      }
      return Outcome(RootLock::Outcome::kFailed,
                     file + " cannot be created there. " + Text(files, error));
    }
    BY_HANDLE_FILE_INFORMATION mine{};
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (!GetFileInformationByHandle(handle, &mine) ||
        (mine.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !named(handle)) {
      // A file made new here that is not where it was asked for (the root was swapped
      // meanwhile) goes again; anything found there is left as it is.
      if (made) DeleteOnClose(handle);
      CloseHandle(handle);
      return Outcome(RootLock::Outcome::kFailed, notAFile);
    }
    if (mine.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      CloseHandle(handle);
      return Outcome(RootLock::Outcome::kFailed, readOnly);
    }
    OVERLAPPED firstByte{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &firstByte)) {
      error = GetLastError();
      CloseHandle(handle);
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return Outcome(RootLock::Outcome::kHeld);
      return Outcome(RootLock::Outcome::kFailed, file + " cannot be locked. " + Text(files, error));
    }
    // A previous holder deletes the file while it still holds it: the lock counts only on the
    // file the name still stands for.
    const HANDLE now = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION found{};
    const bool same = now != INVALID_HANDLE_VALUE && GetFileInformationByHandle(now, &found) &&
                      SameFile(mine, found) && named(now);
    if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
    if (same) {
      RootLock taken = Outcome(RootLock::Outcome::kTaken);
      taken.lock = std::make_unique<FileLock>(handle);
      return taken;
    }
    CloseHandle(handle);
    if (attempt >= 100) return Outcome(RootLock::Outcome::kFailed, file + " keeps being replaced.");
  }
}

}  // namespace platform
