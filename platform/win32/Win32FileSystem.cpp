#include "platform/win32/Win32FileSystem.h"

#include "platform/ReadOnlyFileSystem.h"
#include "platform/win32/PendingRenames.h"
#include "platform/win32/Windows.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Longest path the plain (unprefixed) calls take: CreateDirectoryW stops at MAX_PATH - 12, the
// others at MAX_PATH including the terminating NUL.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

// Calls `get(buffer, size)` -- an API that returns the length it needs (with the NUL) when the
// buffer is too small, the length it wrote (without the NUL) otherwise, 0 on failure -- until
// the text fits, so no length is fixed in advance. The first call is given room for most paths
// rather than asked for the length alone: under Wine every call about a handle's path is a
// round trip to its server, and a repair makes one for each file it reads.
template <typename Get>
bool ReadSystemString(Get get, std::wstring& out) {
  DWORD size = MAX_PATH;
  while (true) {
    std::wstring buffer(size, L'\0');
    const DWORD written = get(buffer.data(), size);
    if (written == 0) return false;
    if (written < size) {
      buffer.resize(written);
      out = std::move(buffer);
      return true;
    }
    size = std::max<DWORD>(written, size + 1);  // too small, or the text grew meanwhile
  }
}

bool FullPathW(const std::wstring& path, std::wstring& out) {
  return ReadSystemString(
      [&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
      },
      out);
}

// Windows refuses to overwrite or replace a file that carries the read-only attribute. Where the
// attribute stands on host permissions that the process may override (Wine run as root), the
// refusal would not come, so it is made here too; on Windows the check only repeats the system's.
bool IsReadOnlyFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
         !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A junction, symbolic link or other reparse point stands at the path.
bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A full path in the form the file calls take: with the long-path prefix when it is long.
std::wstring LongForm(const std::wstring& full) {
  if (full.size() < kPlainPathLimit || full.rfind(L"\\\\?\\", 0) == 0 ||
      full.rfind(L"\\\\.\\", 0) == 0)
    return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// A full path without the long-path prefix, as the root is kept: "\\?\UNC\s\x" is "\\s\x".
std::wstring PlainForm(std::wstring full) {
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + full.substr(8);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full.substr(4);
  return full;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes of what a handle is open on. Asked through FileBasicInfo rather than
// GetFileInformationByHandle, which also asks the volume for its serial number: under Wine that
// costs about half a millisecond a call (four seconds over an installed tree), the attributes
// alone a hundredth of it.
bool AttributesOf(HANDLE handle, DWORD& attributes) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  attributes = basic.FileAttributes;
  return true;
}

}  // namespace

bool DeleteOnClose(void* handle) {
  // (Its one member is named after a macro of <windows.h>, so it is set by position.)
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

std::wstring FinalPathOf(void* handle) {
  std::wstring out;
  if (!ReadSystemString(
          [&](wchar_t* buffer, DWORD size) {
            return GetFinalPathNameByHandleW(handle, buffer, size,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
          },
          out))
    return std::wstring();
  return Lower(PlainForm(std::move(out)));
}

std::wstring FolderFinalPath(const std::wstring& folder) {
  const HANDLE handle = CreateFileW(LongForm(folder).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring final = FinalPathOf(handle);
  CloseHandle(handle);
  return final;
}

bool Widen(const std::string& utf8, std::wstring& out) {
  out.clear();
  if (utf8.empty()) return true;
  if (utf8.find('\0') != std::string::npos) return false;
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const int length = static_cast<int>(utf8.size());
  const int wide =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return false;
  out.resize(static_cast<std::size_t>(wide));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, out.data(),
                             wide) == wide;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return std::string();
  const int length = static_cast<int>(utf16.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

class Win32File : public File {
 public:
  // `renamable`: opened with delete access, so that it can be renamed through its handle.
  Win32File(Win32FileSystem& fs, HANDLE handle, bool renamable = false)
      : fs_(fs), handle_(handle), renamable_(renamable) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
    for (const auto& part : parts) {
      std::size_t done = 0;
      while (done < part.size()) {
        const DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(part.size() - done, std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(handle_, part.data() + done, chunk, &written, nullptr))
          return fs_.SystemError();
        // A disk file that takes nothing more is full.
        if (written == 0) return fs_.Error(SysError::kDiskFull);
        done += written;
      }
    }
    return Status();
  }

  Status Flush() override {
    if (!FlushFileBuffers(handle_)) return fs_.SystemError();
    return Status();
  }

  Status Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) return fs_.SystemError();
    return Status();
  }

  // The handle, where it may be renamed through; null otherwise.
  HANDLE Renamable() const {
    return renamable_ && handle_ != INVALID_HANDLE_VALUE ? handle_ : nullptr;
  }

 private:
  Win32FileSystem& fs_;
  HANDLE handle_;
  const bool renamable_;
};

Status Win32FileSystem::SystemError() {
  const DWORD code = GetLastError();
  return Error(static_cast<SysError>(code));
}

Status Win32FileSystem::ApiPath(const std::string& path, std::wstring& out) {
  if (!Widen(path, out)) return Error(SysError::kInvalidName);
  std::wstring full;
  if (!FullPathW(out, full) || full.size() < kPlainPathLimit) return Status();
  // Already a device or long-path name: nothing to add.
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
    out = std::move(full);
  } else if (full.rfind(L"\\\\", 0) == 0) {
    out = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    out = L"\\\\?\\" + full;
  }
  return Status();
}

Win32FileSystem::~Win32FileSystem() {
  for (const auto& [folder, handle] : folders_) CloseHandle(handle);
}

void Win32FileSystem::Confine(const std::string& root) {
  for (const auto& [folder, handle] : folders_) CloseHandle(handle);
  folders_.clear();
  standing_.clear();
  root_.clear();
  rootFinal_.clear();
  std::wstring wide, full;
  if (!Widen(root, wide) || !FullPathW(wide, full)) return;
  while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  root_ = Lower(full);
  // Where the root really is, through any link, mapped drive or share on the way: the names
  // below it are checked against this.
  rootFinal_ = FolderFinalPath(full + L"\\");
  while (rootFinal_.size() > 3 && rootFinal_.back() == L'\\') rootFinal_.pop_back();
}

bool Win32FileSystem::IsNamed(void* handle, const std::wstring& full) {
  if (rootFinal_.empty()) return true;
  std::wstring expected = rootFinal_;
  if (expected.back() != L'\\') expected += L'\\';
  expected += Lower(full.substr(root_.size() + 1));
  return FinalPathOf(handle) == expected;
}

Status Win32FileSystem::OpenBelow(const std::wstring& api, const std::wstring& full,
                                  unsigned long access, unsigned long share,
                                  unsigned long disposition, unsigned long flags, void*& handle,
                                  bool& link) {
  link = false;
  handle = CreateFileW(api.c_str(), access, share, nullptr, disposition,
                       flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return SystemError();
  DWORD attributes = 0;
  link = !AttributesOf(handle, attributes) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
         !IsNamed(handle, full);
  return Status();
}

Status Win32FileSystem::RemoveLinkName(const std::wstring& api, const std::wstring& full) {
  const std::size_t cut = full.rfind(L'\\');
  // A new file beside the link, made where nothing stands (never through a link). It is named
  // as the run's temporary files are (~instalador-<digits>.tmp), so that one left by a run
  // killed in between is deleted by the next run's clean-up of the edition folders.
  HANDLE spare = INVALID_HANDLE_VALUE;
  std::wstring spareFull;
  for (unsigned n = 0; spare == INVALID_HANDLE_VALUE; ++n) {
    spareFull = full.substr(0, cut + 1) + L"~instalador-" + std::to_wstring(GetCurrentProcessId()) +
                L"00" + std::to_wstring(n) + L".tmp";
    spare = CreateFileW(LongForm(spareFull).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                        nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (spare == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || n >= 100))
      return SystemError();
  }
  if (!IsNamed(spare, spareFull)) {
    DeleteOnClose(spare);
    CloseHandle(spare);
    return Error(SysError::kAccessDenied);
  }
  CloseHandle(spare);
  // The move replaces the name's directory entry, the link, never what it leads to.
  if (!MoveFileExW(LongForm(spareFull).c_str(), api.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const Status failed = SystemError();
    DeleteFileW(LongForm(spareFull).c_str());
    return failed;
  }
  // The name now holds the empty file, which is deleted as itself.
  HANDLE handle = nullptr;
  bool link = false;
  if (Status s = OpenBelow(api, full, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0,
                           handle, link);
      !s.ok())
    return s;
  const bool deleted = !link && DeleteOnClose(handle);
  const Status failed = deleted ? Status() : link ? Error(SysError::kAccessDenied) : SystemError();
  CloseHandle(handle);
  return failed;
}

Status Win32FileSystem::CheckFolder(const std::wstring& folder) {
  const std::wstring key = Lower(folder);
  if (folders_.count(key) != 0) return Status();
  const std::wstring path = LongForm(folder);
  // Without FILE_SHARE_DELETE: while the handle is open, nobody renames, deletes or replaces
  // the folder it names.
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const Status failed = SystemError();
    if (failed.code() == SysError::kFileNotFound) return Error(SysError::kPathNotFound);
    return failed;
  }
  DWORD attributes = 0;
  const bool folderNoLink = AttributesOf(handle, attributes) &&
                            (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                            // Wine shows a host's symbolic link as a reparse point only here,
                            // and opens its target: the handle must be the folder named.
                            !IsReparsePoint(path) && IsNamed(handle, folder);
  if (!folderNoLink) {
    CloseHandle(handle);
    // A link, or a file, where a folder should be: the path is not found.
    return Error(SysError::kPathNotFound);
  }
  if (folders_.size() < kFolderHandles) {
    folders_.emplace(key, handle);
  } else {
    CloseHandle(handle);
  }
  return Status();
}

Status Win32FileSystem::CheckedPath(const std::string& path, std::wstring& out, bool lastIsFolder,
                                    bool* below, std::wstring* plain) {
  if (below != nullptr) *below = false;
  if (Status s = ApiPath(path, out); !s.ok()) return s;
  if (root_.empty()) return Status();
  std::wstring full;
  if (!FullPathW(out, full)) return Status();
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  // Compared in its plain form, as the root is.
  full = PlainForm(std::move(full));
  const std::wstring lower = Lower(full);
  if (lower.size() <= root_.size() + 1 || lower.compare(0, root_.size(), root_) != 0 ||
      lower[root_.size()] != L'\\')
    return Status();
  if (below != nullptr) *below = true;
  if (plain != nullptr) *plain = full;
  // Each folder from the first below the root down to the last name's folder (or the last
  // name itself).
  for (std::size_t cut = full.find(L'\\', root_.size() + 1);; cut = full.find(L'\\', cut + 1)) {
    if (cut == std::wstring::npos) {
      if (lastIsFolder) return CheckFolder(full);
      return Status();
    }
    if (Status s = CheckFolder(full.substr(0, cut)); !s.ok()) return s;
  }
}

Status Win32FileSystem::CurrentDirectory(std::string& directory) {
  directory.clear();
  std::wstring wide;
  if (!ReadSystemString(
          [](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }, wide))
    return SystemError();
  directory = Narrow(wide);
  return Status();
}

Status Win32FileSystem::SetCurrentDirectory(const std::string& path) {
  std::wstring wide, checked;
  if (Status s = CheckedPath(path, checked, /*lastIsFolder=*/true); !s.ok()) return s;
  if (!Widen(path, wide)) return Error(SysError::kInvalidName);
  if (SetCurrentDirectoryW(wide.c_str())) return Status();
  const Status failed = SystemError();
  // A long folder may still be reachable through its prefixed name.
  std::wstring prefixed;
  if (!ApiPath(path, prefixed).ok() || prefixed == wide) return failed;
  if (!SetCurrentDirectoryW(prefixed.c_str())) return SystemError();
  return Status();
}

Status Win32FileSystem::CreateDirectory(const std::string& path) {
  std::wstring wide;
  if (Status s = CheckedPath(path, wide, false); !s.ok()) return s;
  if (!CreateDirectoryW(wide.c_str(), nullptr)) return SystemError();
  return Status();
}

Status Win32FileSystem::CreateFile(const std::string& path, bool mustBeNew,
                                   std::unique_ptr<File>& file) {
  file.reset();
  std::wstring wide, full;
  bool below = false;
  if (Status s = CheckedPath(path, wide, false, &below, &full); !s.ok()) return s;
  if (below) return CreateBelow(wide, full, mustBeNew, file);
  if (!mustBeNew && IsReadOnlyFile(wide)) return Error(SysError::kAccessDenied);
  // A file made new is made where nothing stands: with FILE_FLAG_OPEN_REPARSE_POINT a link at
  // the name counts as taken, one leading nowhere too (plain CREATE_NEW follows that one and
  // creates what it leads to).
  const HANDLE handle =
      CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  mustBeNew ? CREATE_NEW : CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | (mustBeNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const Status failed = SystemError();
    // A new file is refused whatever already stands there, a folder included.
    if (mustBeNew && failed.code() != SysError::kFileExists &&
        GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
      return Error(SysError::kFileExists);
    return failed;
  }
  file = std::make_unique<Win32File>(*this, handle);
  return Status();
}

bool Win32FileSystem::SeenStanding(const std::wstring& full) {
  const std::size_t cut = full.rfind(L'\\');
  if (cut == std::wstring::npos) return false;
  const std::wstring folder = Lower(full.substr(0, cut));
  auto it = standing_.find(folder);
  if (it == standing_.end()) {
    // One listing of the folder (a few round trips under Wine) instead of a refused creation
    // for each of its files.
    std::unordered_set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW(LongForm(full.substr(0, cut) + L"\\*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
      names.insert(Lower(found.cFileName));
    } while (FindNextFileW(search, &found));
    const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!whole) return false;
    it = standing_.emplace(folder, std::move(names)).first;
  }
  return it->second.contains(Lower(full.substr(cut + 1)));
}

void Win32FileSystem::NoteStanding(const std::wstring& full, bool standing) {
  const std::size_t cut = full.rfind(L'\\');
  if (cut == std::wstring::npos) return;
  const auto it = standing_.find(Lower(full.substr(0, cut)));
  if (it == standing_.end()) return;
  if (standing)
    it->second.insert(Lower(full.substr(cut + 1)));
  else
    it->second.erase(Lower(full.substr(cut + 1)));
}

Status Win32FileSystem::CreateBelow(const std::wstring& api, const std::wstring& full,
                                    bool mustBeNew, std::unique_ptr<File>& file) {
  if (mustBeNew && SeenStanding(full)) return Error(SysError::kFileExists);
  // Made new first, so that nothing is ever created through a link standing at the name (a
  // dangling one included: it counts as something there). A file made new is the object named:
  // its folders were checked and are held open (CheckFolder), so it needs no look at its final
  // path, which under Wine costs more than writing the file.
  HANDLE handle =
      CreateFileW(api.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool link = false;
  if (handle != INVALID_HANDLE_VALUE) {
    NoteStanding(full, true);
    file = std::make_unique<Win32File>(*this, handle, /*renamable=*/true);
    return Status();
  }
  const Status made = SystemError();
  // A new file is refused whatever already stands there, a folder included. Something there
  // (the common case: a rerun's every file) needs no second look at the name.
  if (mustBeNew && made.Exists()) return Error(SysError::kFileExists);
  const DWORD attributes = GetFileAttributesW(api.c_str());
  if (!made.Exists() && attributes == INVALID_FILE_ATTRIBUTES) return made;
  if (mustBeNew) return Error(SysError::kFileExists);
  // Create-always over what stands there: only a regular file that is the object named, and is
  // not read-only, is opened and emptied. A link there is never written through.
  if (Status s = OpenBelow(api, full, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, handle, link);
      !s.ok())
    return s.code() == SysError::kFileNotFound ? Error(SysError::kAccessDenied) : s;
  DWORD found = 0;
  if (link || !AttributesOf(handle, found) ||
      (found & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    CloseHandle(handle);
    return Error(SysError::kAccessDenied);
  }
  if (!SetEndOfFile(handle)) {
    const Status failed = SystemError();
    CloseHandle(handle);
    return failed;
  }
  file = std::make_unique<Win32File>(*this, handle);
  return Status();
}

Status Win32FileSystem::OpenForAppend(const std::string& path, std::unique_ptr<File>& file) {
  file.reset();
  std::wstring wide;
  if (Status s = ApiPath(path, wide); !s.ok()) return s;
  // Append access alone: every write lands at the end, whoever else writes the file. The name
  // is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), never through a link standing there:
  // made new where nothing stands (a link leading nowhere counts as something there, so
  // nothing is created where it leads), else opened as it stands and checked.
  constexpr DWORD kAccess = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide.c_str(), kAccess, kShare, nullptr, CREATE_NEW, kFlags, nullptr);
  bool made = handle != INVALID_HANDLE_VALUE;
  if (!made) {
    const Status failed = SystemError();
    if (!failed.Exists()) return failed;
    handle = CreateFileW(wide.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const Status opened = SystemError();
      // Taken, yet nothing to open: under Wine, a host's link that leads nowhere.
      if (opened.code() == SysError::kFileNotFound)
        return Status::Error(SysError::kAccessDenied, kALinkStandsThere);
      return opened;
    }
  }
  if (Status refused = CheckLogHandle(handle, wide, made); !refused.ok()) {
    CloseHandle(handle);
    return refused;
  }
  file = std::make_unique<Win32File>(*this, handle);
  return Status();
}

Status Win32FileSystem::CheckLogHandle(void* handle, const std::wstring& api, bool made) {
  // A device (a console, a pipe, a port) is no log.
  if (GetFileType(handle) != FILE_TYPE_DISK)
    return Status::Error(SysError::kAccessDenied, kNotARegularFile);
  DWORD attributes = 0;
  if (!AttributesOf(handle, attributes)) return SystemError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return Status::Error(SysError::kAccessDenied, kALinkStandsThere);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return Status::Error(SysError::kAccessDenied, kNotARegularFile);
  if (made) return Status();
  FILE_STANDARD_INFO standard{};
  if (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      standard.NumberOfLinks > 1)
    return Status::Error(SysError::kAccessDenied, ManyNamesText(standard.NumberOfLinks));
  // Wine opens what a host's symbolic link to a file leads to and shows it as a plain file:
  // only the handle's final path tells. It must be the final path of the log's folder with the
  // log's name in it. The folder is reached the way the log is (a mapped drive, a subst drive,
  // a share, a link above the log), so such a log keeps working; where the system cannot say,
  // the attributes and the count of names above are all there is.
  const std::wstring final = FinalPathOf(handle);
  std::wstring full;
  if (final.empty() || !FullPathW(api, full)) return Status();
  full = PlainForm(std::move(full));
  const std::size_t cut = full.rfind(L'\\');
  if (cut == std::wstring::npos) return Status();
  std::wstring folder = FolderFinalPath(full.substr(0, cut + 1));
  if (folder.empty()) return Status();
  if (folder.back() != L'\\') folder += L'\\';
  if (final == folder + Lower(full.substr(cut + 1))) return Status();
  // The name as spelled may be a short (8.3) one; the final path has the long one.
  std::wstring longName;
  if (ReadSystemString(
          [&](wchar_t* buffer, DWORD size) {
            return GetLongPathNameW(LongForm(full).c_str(), buffer, size);
          },
          longName)) {
    longName = PlainForm(std::move(longName));
    const std::size_t at = longName.rfind(L'\\');
    if (at != std::wstring::npos && final == folder + Lower(longName.substr(at + 1)))
      return Status();
  }
  return Status::Error(SysError::kAccessDenied, kALinkStandsThere);
}

Status Win32FileSystem::MoveReplace(const std::string& from, const std::string& to) {
  return MoveReplaceThrough(nullptr, from, to);
}

Status Win32FileSystem::MoveReplaceOpen(File& file, const std::string& from,
                                        const std::string& to) {
  const auto* ours = dynamic_cast<const Win32File*>(&file);
  const HANDLE handle = ours != nullptr ? ours->Renamable() : nullptr;
  if (handle == nullptr) return Error(SysError::kNotSupported);
  return MoveReplaceThrough(handle, from, to);
}

Status Win32FileSystem::MoveReplaceThrough(void* opened, const std::string& from,
                                           const std::string& to) {
  std::wstring wideFrom;
  std::wstring fullFrom;
  std::wstring wideTo;
  std::wstring fullTo;
  bool belowFrom = false;
  bool below = false;
  if (Status s = CheckedPath(from, wideFrom, false, &belowFrom, &fullFrom); !s.ok()) return s;
  if (Status s = CheckedPath(to, wideTo, false, &below, &fullTo); !s.ok()) return s;
  if (!below) {
    if (IsReadOnlyFile(wideTo)) return Error(SysError::kAccessDenied);
  } else {
    // A read-only file at the target is kept; a link there is replaced as itself, whatever
    // it leads to, so what it leads to is not looked at. Whether the handle is the object named
    // is asked only of a read-only one: a rerun replaces thousands of files, and the final path
    // costs more than the rest of the check. The name's attributes come first, without a
    // handle (under Wine answered without a round trip to the server, where the open, the
    // question and the close are three): only a name they show read-only (a link's target's,
    // under Wine) is opened and looked at as below.
    const DWORD named = GetFileAttributesW(wideTo.c_str());
    const HANDLE handle =
        named == INVALID_FILE_ATTRIBUTES || !(named & FILE_ATTRIBUTE_READONLY)
            ? INVALID_HANDLE_VALUE
            : CreateFileW(wideTo.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      DWORD attributes = 0;
      const bool readOnly = AttributesOf(handle, attributes) &&
                            (attributes & FILE_ATTRIBUTE_READONLY) &&
                            !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsNamed(handle, fullTo);
      CloseHandle(handle);
      if (readOnly) return Error(SysError::kAccessDenied);
    }
  }
  // Through the open handle: the file is renamed as it is, without being looked up by name
  // and opened again (which MoveFileExW does, an open, a question and a close under Wine).
  bool moved = false;
  if (opened != nullptr) {
    const std::size_t nameBytes = wideTo.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                      sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, wideTo.c_str(), nameBytes);
    moved = SetFileInformationByHandle(opened, FileRenameInfo, rename,
                                       static_cast<DWORD>(buffer.size())) != 0;
  } else {
    moved = MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  if (!moved) {
    const Status failed = SystemError();
    // The read-only file was refused above: a plain file that still cannot be replaced is
    // open in another program that did not share its deletion.
    if (failed.code() == SysError::kAccessDenied) {
      const DWORD attributes = GetFileAttributesW(wideTo.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return Error(SysError::kSharingViolation);
    }
    return failed;
  }
  if (belowFrom) NoteStanding(fullFrom, false);
  if (below) NoteStanding(fullTo, true);
  return Status();
}

Status Win32FileSystem::ReplaceAtRestart(const std::string& from, const std::string& to) {
  std::wstring wideFrom, wideTo, fullFrom, fullTo;
  if (Status s = CheckedPath(from, wideFrom, false); !s.ok()) return s;
  if (Status s = CheckedPath(to, wideTo, false); !s.ok()) return s;
  if (!FullPathW(wideFrom, fullFrom) || !FullPathW(wideTo, fullTo)) return SystemError();
  const std::wstring source = Lower(PendingRenameForm(fullFrom));
  const std::wstring target = Lower(PendingRenameForm(fullTo));
  for (const PendingRename& pending : PendingRenames())
    if (Lower(pending.from) == source && Lower(pending.to) == target) return Status();
  if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT))
    return SystemError();
  return Status();
}

bool Win32FileSystem::MayReplaceAtRestart() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  const auto member = [&](BYTE count, DWORD first, DWORD second) {
    PSID sid = nullptr;
    BOOL is = FALSE;
    if (!AllocateAndInitializeSid(&nt, count, first, second, 0, 0, 0, 0, 0, 0, &sid)) return false;
    if (!CheckTokenMembership(nullptr, sid, &is)) is = FALSE;
    FreeSid(sid);
    return is != FALSE;
  };
  return member(1, SECURITY_LOCAL_SYSTEM_RID, 0) ||
         member(2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
}

PathInfo Win32FileSystem::Inspect(const std::string& path) {
  PathInfo info;
  std::wstring wide, full;
  bool below = false;
  if (!CheckedPath(path, wide, false, &below, &full).ok()) return info;
  if (below) {
    // Below the root, what the handle is open on says what stands there: a name whose handle
    // is elsewhere is a link, whatever its attributes say.
    // When it cannot be opened, its attributes are all there is to tell.
    HANDLE handle = nullptr;
    bool link = false;
    if (OpenBelow(wide, full, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, handle, link)
            .ok()) {
      DWORD found = 0;
      const bool known = AttributesOf(handle, found);
      CloseHandle(handle);
      if (link) {
        info.kind = PathKind::kLink;
      } else if (!known) {
        info.kind = PathKind::kOther;
      } else if (found & FILE_ATTRIBUTE_DIRECTORY) {
        info.kind = PathKind::kDirectory;
      } else {
        info.kind = PathKind::kFile;
        info.readOnly = (found & FILE_ATTRIBUTE_READONLY) != 0;
      }
      return info;
    }
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return info;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    info.kind = PathKind::kLink;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    info.kind = PathKind::kDirectory;
  } else {
    info.kind = PathKind::kFile;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  return info;
}

Status Win32FileSystem::Identify(const std::string& path, FileId& id) {
  id = FileId{};
  std::wstring wide;
  if (Status s = ApiPath(path, wide); !s.ok()) return s;
  // Links on the way and at the end are followed: where the path leads is the question.
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return SystemError();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const Status failed = known ? Status() : SystemError();
  CloseHandle(handle);
  if (!known) return failed;
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return Status();
}

Status Win32FileSystem::DeleteFile(const std::string& path) {
  std::wstring wide, full;
  bool below = false;
  if (Status s = CheckedPath(path, wide, false, &below, &full); !s.ok()) return s;
  if (!below) {
    if (!DeleteFileW(wide.c_str())) return SystemError();
    return Status();
  }
  // Deleted through the handle that was checked to be the file named: under Wine, deleting a
  // name that is a host's symbolic link deletes what it leads to.
  HANDLE handle = nullptr;
  bool link = false;
  if (Status s = OpenBelow(wide, full, DELETE | FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, 0,
                           handle, link);
      !s.ok())
    return s;
  if (link) {
    CloseHandle(handle);
    return RemoveLinkName(wide, full);
  }
  DWORD attributes = 0;
  if (AttributesOf(handle, attributes) && (attributes & FILE_ATTRIBUTE_READONLY)) {
    CloseHandle(handle);
    return Error(SysError::kAccessDenied);
  }
  const Status deleted = DeleteOnClose(handle) ? Status() : SystemError();
  CloseHandle(handle);
  if (deleted.ok()) NoteStanding(full, false);
  return deleted;
}

Status Win32FileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::wstring wide;
  if (Status s = CheckedPath(path, wide, /*lastIsFolder=*/true); !s.ok()) return s;
  if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
  wide += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return SystemError();
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    names.clear();
    return Error(static_cast<SysError>(error));
  }
  return Status();
}

Status Win32FileSystem::ReadFile(const std::string& path, std::uint64_t limit,
                                 std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::wstring wide, full;
  bool below = false;
  if (Status s = CheckedPath(path, wide, false, &below, &full); !s.ok()) return s;
  HANDLE handle = nullptr;
  if (below) {
    // Below the root, a link at the path is not read through.
    bool link = false;
    if (Status s = OpenBelow(wide, full, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, handle, link);
        !s.ok())
      return s;
    if (link) {
      CloseHandle(handle);
      return Error(SysError::kAccessDenied);
    }
  } else {
    handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return SystemError();
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) {
    const Status failed = SystemError();
    CloseHandle(handle);
    return failed;
  }
  // The length is compared as the 64 bits it is before anything is sized by it; a read that
  // fails part-way is an error, never a file cut short.
  const Status read =
      ReadUpTo(*this, static_cast<std::uint64_t>(size.QuadPart < 0 ? 0 : size.QuadPart), limit,
               bytes, [&](std::uint8_t* into, std::size_t want, std::size_t& got) {
                 DWORD n = 0;
                 if (!::ReadFile(handle, into, static_cast<DWORD>(want), &n, nullptr))
                   return SystemError();
                 got = n;
                 return Status();
               });
  CloseHandle(handle);
  return read;
}

std::string Win32FileSystem::FullPath(const std::string& path) {
  std::wstring wide;
  std::wstring full;
  if (Widen(path, wide) && FullPathW(wide, full)) return Narrow(full);
  // No normal form to be had: the path as given, in Windows separators.
  std::string out = path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string Win32FileSystem::SpelledPath(const std::string& path) {
  std::wstring wide, full;
  if (!Widen(path, wide) || !FullPathW(wide, full)) return FullPath(path);
  full = PlainForm(full);
  // The head no listing spells: the drive, in capitals as Windows shows it, or \\server\share.
  std::size_t at = std::wstring::npos;
  if (full.size() >= 2 && full[1] == L':') {
    if (full[0] >= L'a' && full[0] <= L'z') full[0] = static_cast<wchar_t>(full[0] - L'a' + L'A');
    at = 2;
  } else if (full.rfind(L"\\\\", 0) == 0) {
    at = full.find(L'\\', 2);
    if (at != std::wstring::npos) at = full.find(L'\\', at + 1);
  }
  if (at == std::wstring::npos) return Narrow(full);
  std::wstring out = full.substr(0, at);
  // Each name as its folder holds it (FindFirstFileW gives the name on the disk), until one
  // is missing; the folders found are kept, since a run shows many files of a few folders.
  bool found = true;
  while (at < full.size()) {
    std::size_t next = full.find(L'\\', at + 1);
    if (next == std::wstring::npos) next = full.size();
    std::wstring name = full.substr(at + 1, next - at - 1);
    const bool last = next == full.size();
    at = next;
    if (found && !name.empty() && name.find_first_of(L"*?") == std::wstring::npos) {
      const std::wstring key = Lower(out + L"\\" + name);
      if (auto known = spelled_.find(key); known != spelled_.end()) {
        out = known->second;
        continue;
      }
      WIN32_FIND_DATAW data;
      const HANDLE search = FindFirstFileW(LongForm(out + L"\\" + name).c_str(), &data);
      if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        name = data.cFileName;
        if (!last && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          if (spelled_.size() >= kSpelledFolders) spelled_.clear();
          spelled_.emplace(key, out + L"\\" + name);
        }
      } else {
        found = false;
      }
    }
    out += L"\\" + name;
  }
  if (out.size() == 2) out += L'\\';  // a drive's root
  return Narrow(out);
}

std::string Win32FileSystem::ErrorText(SysError code) {
  const DWORD id = static_cast<DWORD>(code);
  // English where the system carries it, else the system's own language.
  for (const DWORD language : {static_cast<DWORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
                               static_cast<DWORD>(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))}) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, id, language, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length != 0 && text != nullptr) {
      std::wstring message(text, length);
      LocalFree(text);
      // The system ends its texts with a line break; the messages they go into do not want it.
      while (!message.empty() &&
             (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
      return Narrow(message);
    }
  }
  return WindowsErrorText(code);
}

std::unique_ptr<FileSystem> Win32FileSystem::OpenReader() {
  auto reader = std::make_unique<Win32FileSystem>();
  reader->root_ = root_;
  reader->rootFinal_ = rootFinal_;
  return std::make_unique<OwnedReadOnlyFileSystem>(std::move(reader));
}

}  // namespace platform
