#include "platform/InstanceLock.h"

#include "platform/win32/Windows.h"

#include "platform/Text.h"
#include "platform/win32/RootFileLock.h"
#include "platform/win32/Win32FileSystem.h"

namespace platform {

namespace {

// A named mutex per install root, seen by every session of the machine; Windows drops it with
// the process.
class MutexLock : public InstanceLock {
 public:
  MutexLock(HANDLE handle, std::unique_ptr<InstanceLock> file)
      : handle_(handle), file_(std::move(file)) {}
  ~MutexLock() override {
    file_.reset();
    if (handle_ != nullptr) CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
  std::unique_ptr<InstanceLock> file_;  // the lock file in the root, for other machines
};

RootLock Failed(std::string reason) {
  RootLock result;
  result.reason = std::move(reason);
  return result;
}

// The name of the install root's mutex in the namespace `space` ("Global\\" or "Local\\").
// Mutex names may not hold a backslash; the root is compared without regard to case.
bool MutexName(const char* space, const std::string& installRoot, std::wstring& name) {
  std::string key = LowerAscii(installRoot);
  for (char& c : key)
    if (c == '\\' || c == '/') c = '|';
  while (key.size() > 1 && key.back() == '|') key.pop_back();
  return Widen(std::string(space) + "VarnelInstalador:" + key, name);
}

constexpr const char* kMutexSpaces[] = {"Global\\", "Local\\"};

}  // namespace

bool InstallRootBusy(const std::string& installRoot) {
  // A run of this machine holds the mutex; opening it only looks.
  for (const char* space : kMutexSpaces) {
    std::wstring name;
    if (!MutexName(space, installRoot, name)) return false;
    if (const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())) {
      CloseHandle(mutex);
      return true;
    }
  }
  // A run of another machine holds the lock file's first byte: a shared lock of it is refused.
  // The shared lock is let go at once; a run starting in that instant may find the root taken.
  Win32FileSystem files;
  std::wstring path;
  if (!Widen(files.FullPath(installRoot + "\\" + kRootLockFileName), path)) return false;
  if (path.size() >= MAX_PATH - 12 && path.rfind(L"\\\\", 0) != 0) path = L"\\\\?\\" + path;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED first{};
  bool busy = false;
  if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first))
    UnlockFileEx(file, 0, 1, 0, &first);
  else
    busy = GetLastError() == ERROR_LOCK_VIOLATION;
  CloseHandle(file);
  return busy;
}

RootLock LockInstallRoot(const std::string& installRoot) {
  // Open to everyone, so that a run of another account (a deployment agent running as SYSTEM)
  // finds this one's mutex instead of being refused access to it.
  SECURITY_DESCRIPTOR everyone;
  InitializeSecurityDescriptor(&everyone, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&everyone, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &everyone, FALSE};
  // The global namespace reaches every session of the machine; the session's own namespace is
  // taken only where the global one is refused.
  HANDLE handle = nullptr;
  DWORD error = ERROR_SUCCESS;
  for (const char* space : kMutexSpaces) {
    std::wstring name;
    if (!MutexName(space, installRoot, name)) return Failed("its name cannot be used for a lock.");
    handle = CreateMutexW(&attributes, FALSE, name.c_str());
    error = GetLastError();
    if (handle != nullptr || error != ERROR_ACCESS_DENIED) break;
  }
  if (handle == nullptr)
    return Failed("this machine's lock cannot be taken. " +
                  Win32FileSystem().ErrorText(static_cast<SysError>(error)));
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    RootLock held;
    held.outcome = RootLock::Outcome::kHeld;
    return held;
  }
  // Runs on other machines meet the lock file in the root.
  RootLock file = LockRootFile(installRoot);
  if (file.outcome != RootLock::Outcome::kTaken) {
    CloseHandle(handle);
    return file;
  }
  file.lock = std::make_unique<MutexLock>(handle, std::move(file.lock));
  return file;
}

}  // namespace platform
