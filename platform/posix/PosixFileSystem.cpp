#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/ReadOnlyFileSystem.h"
#include "platform/Text.h"

namespace platform {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string JoinHost(const std::string& root, const std::string& name) {
  if (!root.empty() && root.back() == '/') return root + name;
  return root + "/" + name;
}

}  // namespace

class PosixFile : public File {
 public:
  PosixFile(PosixFileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // One writev for all parts; a partial write goes on from where it stopped.
  Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
    constexpr std::size_t kMaxParts = 8;  // a bitmap has four
    if (parts.size() > kMaxParts) {
      for (std::size_t i = 0; i < parts.size(); i += kMaxParts)
        if (Status s = WriteParts(parts.subspan(i, std::min(kMaxParts, parts.size() - i))); !s.ok())
          return s;
      return Status();
    }
    iovec vectors[kMaxParts];
    std::size_t count = 0, wanted = 0;
    for (const auto& part : parts) {
      if (part.empty()) continue;
      vectors[count++] = iovec{const_cast<std::uint8_t*>(part.data()), part.size()};
      wanted += part.size();
    }
    std::size_t done = 0, first = 0;
    while (done < wanted) {
      const ssize_t n = ::writev(fd_, vectors + first, static_cast<int>(count - first));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fs_.ErrnoError(errno, false);
      }
      if (n == 0) return fs_.Error(SysError::kDiskFull);
      done += static_cast<std::size_t>(n);
      for (std::size_t left = static_cast<std::size_t>(n); left > 0 && first < count;) {
        if (left >= vectors[first].iov_len) {
          left -= vectors[first].iov_len;
          ++first;
        } else {
          vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
          vectors[first].iov_len -= left;
          left = 0;
        }
      }
    }
    return Status();
  }
  Status Flush() override {
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      // What could not be written back is a write fault, not a read one.
      return errno == EIO ? fs_.Error(SysError::kWriteFault) : fs_.ErrnoError(errno, false);
    }
    return Status();
  }
  int Descriptor() const { return fd_; }
  // Both open (or once were) on one file system: the device is asked while the file is open
  // and remembered for after its close.
  bool FlushableClosedWith(const File& keeper) const override {
    const auto* other = dynamic_cast<const PosixFile*>(&keeper);
    return other != nullptr && other != this && other->Device() != kNoDevice &&
           other->Device() == Device();
  }
  Status Close() override {
    if (fd_ < 0) return Status();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fs_.ErrnoError(errno, false);
    return Status();
  }

 private:
  static constexpr dev_t kNoDevice = static_cast<dev_t>(-1);
  dev_t Device() const {
    struct stat info {};
    if (device_ == kNoDevice && fd_ >= 0 && ::fstat(fd_, &info) == 0) device_ = info.st_dev;
    return device_;
  }
  PosixFileSystem& fs_;
  int fd_;
  mutable dev_t device_ = kNoDevice;
};

// Where a path leads (see Resolve).
class PosixFileSystem::Place {
 public:
  Place() = default;
  ~Place() {
    if (owned_ >= 0) ::close(owned_);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  // The folder holding the last name: a handle, or AT_FDCWD when `name` is a whole host path.
  int dir = AT_FDCWD;
  std::string name;
  std::string host;  // the whole host path
  // Below the confined root: the folders on the way were opened without following links,
  // and the last name is never followed either.
  bool confined = false;
  // The confined root itself, reached as the user reaches it: a link there is followed.
  bool root = false;
  // `dir` is a handle kept between calls, which a folder deleted meanwhile leaves stale.
  bool kept = false;
  // The listing of `dir` holds `name`: something stood there when the folder was listed, or
  // this program put it there since.
  bool listed = false;

  // A handle opened for this call alone, closed with the place.
  void Own(int fd) {
    if (owned_ >= 0 && owned_ != fd) ::close(owned_);
    owned_ = fd;
  }
  // `dir` names a folder that has been deleted.
  bool Stale() const {
    struct stat st {};
    return kept && dir != AT_FDCWD && ::fstat(dir, &st) == 0 && st.st_nlink == 0;
  }

 private:
  int owned_ = -1;
};

namespace {

// `name` in folder `dir`, in the form the *at calls take.
std::string At(int dir, const std::string& host, const std::string& name) {
  return dir == AT_FDCWD ? JoinHost(host, name) : name;
}

}  // namespace

unsigned ProcessUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return mask & 0777;
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask & 0777;
}

PosixFileSystem::PosixFileSystem(std::map<char, std::string> drives, unsigned umask)
    : drives_(std::move(drives)),
      umask_(umask),
      fileMode_((0666 & ~umask) | 0600),
      folderMode_((0777 & ~umask) | 0700),
      ownerMasked_((umask & 0700) != 0),
      foldersKept_(std::min(kFolderHandles, SpareDescriptors() / 4)) {
  if (drives_.empty()) drives_.emplace('z', std::string(1, '/'));
}

std::size_t PosixFileSystem::SpareDescriptors() {
  // What a run opens besides: the standard streams, the log and the report, the lock with its
  // folder, each file system's root and a folder opened for one call, a file being written, a
  // temporary one and one being read on each reading thread.
  constexpr rlim_t kRunsOwn = 24;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kManyFiles)
    return kManyFiles;
  return limit.rlim_cur > kRunsOwn ? static_cast<std::size_t>(limit.rlim_cur - kRunsOwn) : 0;
}

std::size_t PosixFileSystem::FilesToKeepOpen() {
  return std::max<std::size_t>(1, SpareDescriptors() / 2);
}

PosixFileSystem::~PosixFileSystem() {
  ForgetFolders();
}

void PosixFileSystem::ForgetFolders() {
  ++forgotten_;
  for (const auto& [folder, handle] : folderHandles_) ::close(handle);
  folderHandles_.clear();
  for (const auto& [key, folder] : rootFolders_) ::close(folder.fd);
  rootFolders_.clear();
  if (rootFd_ >= 0) ::close(rootFd_);
  rootFd_ = -1;
  rootHost_.clear();
  folders_.clear();
  listings_.clear();
}

int PosixFileSystem::FolderHandle(const std::string& folder) {
  if (auto known = folderHandles_.find(folder); known != folderHandles_.end()) return known->second;
  if (!KeepsMoreFolders()) return -1;
  const int handle = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (handle >= 0) folderHandles_.emplace(folder, handle);
  return handle;
}

Status PosixFileSystem::ErrnoError(int error, bool pathNotFound) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Error(pathNotFound ? SysError::kPathNotFound : SysError::kFileNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:  // a link where nothing may be followed
      return Error(SysError::kAccessDenied);
    case EEXIST:
      return Error(SysError::kAlreadyExists);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Error(SysError::kDiskFull);
    case ENAMETOOLONG:
      return Error(SysError::kFilenameTooLong);
    case EINVAL:
    case EILSEQ:
      return Error(SysError::kInvalidName);
    case ENOTEMPTY:
      return Error(SysError::kDirNotEmpty);
    case EBUSY:
    case ETXTBSY:
      return Error(SysError::kSharingViolation);
    case ENOMEM:
      return Error(SysError::kNotEnoughMemory);
    case EMFILE:
    case ENFILE:
      return Error(SysError::kTooManyOpenFiles);
    case EIO:
      return Error(SysError::kReadFault);
    default:
      return Error(SysError::kWriteFault);
  }
}

std::string PosixFileSystem::MatchName(const Dir& dir, const std::string& name, bool* listed) {
  if (listed != nullptr) *listed = false;
  auto listing = listings_.find(dir.host);
  if (listing == listings_.end()) {
    // Outside the root a name that exists as spelled needs no listing. A folder below the root
    // is listed at once: the run looks up every name it holds, and a rerun over an installed
    // tree would otherwise ask the system about each name several times.
    struct stat st {};
    if (dir.fd == AT_FDCWD &&
        ::fstatat(dir.fd, At(dir.fd, dir.host, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return name;
    const int handle =
        dir.fd == AT_FDCWD
            ? ::open(dir.host.empty() ? "/" : dir.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : ::openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return name;
    DIR* list = ::fdopendir(handle);
    if (list == nullptr) {
      ::close(handle);
      return name;
    }
    std::unordered_map<std::string, std::vector<std::string>> names;
    while (const dirent* entry = ::readdir(list))
      names[LowerAscii(entry->d_name)].push_back(entry->d_name);
    ::closedir(list);
    listing = listings_.emplace(dir.host, std::move(names)).first;
  }
  auto variants = listing->second.find(LowerAscii(name));
  if (variants == listing->second.end()) return name;
  if (listed != nullptr) *listed = true;
  const std::vector<std::string>& found = variants->second;
  if (std::find(found.begin(), found.end(), name) != found.end()) return name;
  return *std::min_element(found.begin(), found.end());
}

namespace {
std::pair<std::string, std::string> SplitHost(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return {std::string(), hostPath};
  return {slash == 0 ? std::string("/") : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}
}  // namespace

void PosixFileSystem::Added(const std::string& hostPath) {
  const auto [folder, name] = SplitHost(hostPath);
  auto listing = listings_.find(folder);
  if (listing == listings_.end()) return;
  std::vector<std::string>& variants = listing->second[LowerAscii(name)];
  if (std::find(variants.begin(), variants.end(), name) == variants.end()) variants.push_back(name);
}

void PosixFileSystem::Removed(const std::string& hostPath) {
  const auto [folder, name] = SplitHost(hostPath);
  auto listing = listings_.find(folder);
  if (listing == listings_.end()) return;
  auto variants = listing->second.find(LowerAscii(name));
  if (variants == listing->second.end()) return;
  std::erase(variants->second, name);
  if (variants->second.empty()) listing->second.erase(variants);
}

Status PosixFileSystem::Parse(const std::string& path, Parsed& out) {
  std::string rest = path;
  out = Parsed{};
  if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1]))
    return Error(SysError::kBadNetPath);  // network paths have no place on this host
  // The current directory is asked for only when the path is not absolute.
  std::string cwd;
  if (rest.size() >= 2 && IsDriveLetter(rest[0]) && rest[1] == ':') {
    out.drive = LowerAscii(rest[0]);
    rest = rest.substr(2);
    // "d:name" is relative to the current directory when that is on drive d:, else to d:'s root.
    if (rest.empty() || !IsSeparator(rest[0])) {
      if (Status s = CurrentDirectory(cwd); !s.ok()) return s;
      if (out.drive == cwd[0]) rest = cwd.substr(2) + "\\" + rest;
    }
  } else if (!rest.empty() && IsSeparator(rest[0]) && !CurrentDirectory(cwd).ok()) {
    // A host path ("/srv/vexon7") needs no current directory: without one it is on the drive
    // of the host's root.
    const auto hostRoot = std::find_if(drives_.begin(), drives_.end(),
                                       [](const auto& drive) { return drive.second == "/"; });
    if (hostRoot == drives_.end()) return CurrentDirectory(cwd);
    out.drive = hostRoot->first;
  } else {
    if (cwd.empty())
      if (Status s = CurrentDirectory(cwd); !s.ok()) return s;
    out.drive = cwd[0];
    if (rest.empty() || !IsSeparator(rest[0])) rest = cwd.substr(2) + "\\" + rest;
  }
  if (drives_.find(out.drive) == drives_.end()) return Error(SysError::kPathNotFound);
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string name = rest.substr(start, end - start);
    if (name == "..") {
      if (!out.names.empty()) out.names.pop_back();
    } else if (!name.empty() && name != ".") {
      out.names.push_back(std::move(name));
    }
    start = end + 1;
  }
  return Status();
}

void PosixFileSystem::Confine(const std::string& root) {
  ForgetFolders();
  confined_ = false;
  Parsed parsed;
  if (!Parse(root, parsed).ok()) return;  // a root with no place here: nothing below it either
  // A root that spells the current directory, or a folder on its way, in another case names
  // that folder: the current directory's names are the ones on disk.
  std::string cwd;
  Parsed here;
  if (CurrentDirectory(cwd).ok() && Parse(cwd, here).ok() && here.drive == parsed.drive &&
      here.names.size() >= parsed.names.size() &&
      std::equal(
          parsed.names.begin(), parsed.names.end(), here.names.begin(),
          [](const std::string& a, const std::string& b) { return EqualsIgnoreAsciiCase(a, b); }))
    std::copy(here.names.begin(), here.names.begin() + parsed.names.size(), parsed.names.begin());
  rootDrive_ = parsed.drive;
  rootNames_ = std::move(parsed.names);
  confined_ = true;
}

Status PosixFileSystem::ResolveRoot() {
  if (rootFd_ >= 0) return Status();
  std::string host = drives_.at(rootDrive_);
  for (const std::string& name : rootNames_)
    host = JoinHost(host, MatchName({AT_FDCWD, host}, name));
  // The root and the folders above it are the user's choice: links are followed.
  const int fd = ::open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrnoError(errno, true);
  rootFd_ = fd;
  rootHost_ = std::move(host);
  return Status();
}

Status PosixFileSystem::ResolveBelowRoot(const Parsed& parsed, Place& place, bool lastAsSpelled) {
  const std::size_t depth = rootNames_.size();
  for (int attempt = 0;; ++attempt) {
    if (Status s = ResolveRoot(); !s.ok()) return s;
    int fd = rootFd_;
    std::string host = rootHost_;
    std::string key;
    bool failed = false;
    int error = 0;
    place.kept = true;
    for (std::size_t i = depth; i + 1 < parsed.names.size(); ++i) {
      if (!key.empty()) key += '\\';
      key += parsed.names[i];
      if (auto known = rootFolders_.find(key); known != rootFolders_.end()) {
        fd = known->second.fd;
        host = known->second.host;
        place.kept = true;
        continue;
      }
      const std::string name = MatchName({fd, host}, parsed.names[i]);
      const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        error = errno;
        failed = true;
        break;
      }
      host = JoinHost(host, name);
      if (KeepsMoreFolders()) {
        rootFolders_.emplace(key, OpenFolder{next, host});
        place.kept = true;
      } else {
        place.Own(next);
        place.kept = false;
      }
      fd = next;
    }
    place.dir = fd;
    if (failed) {
      // A folder deleted meanwhile: its name is looked up afresh once.
      if (error == ENOENT && attempt == 0 && place.Stale()) {
        place.Own(-1);
        ForgetFolders();
        continue;
      }
      // A link where a folder should be stops the path as a file standing there would.
      return ErrnoError(error == ELOOP ? ENOTDIR : error, true);
    }
    place.name = lastAsSpelled ? parsed.names.back()
                               : MatchName({fd, host}, parsed.names.back(), &place.listed);
    place.host = JoinHost(host, place.name);
    place.confined = true;
    return Status();
  }
}

Status PosixFileSystem::Resolve(const std::string& path, Place& place, bool lastAsSpelled) {
  Parsed parsed;
  if (Status s = Parse(path, parsed); !s.ok()) return s;
  const std::size_t depth = rootNames_.size();
  const bool inRoot = confined_ && parsed.drive == rootDrive_ && parsed.names.size() >= depth &&
                      std::equal(rootNames_.begin(), rootNames_.end(), parsed.names.begin(),
                                 [](const std::string& a, const std::string& b) {
                                   return EqualsIgnoreAsciiCase(a, b);
                                 });
  if (inRoot && parsed.names.size() > depth) return ResolveBelowRoot(parsed, place, lastAsSpelled);
  if (inRoot) {
    // The root itself, as the user reaches it.
    if (Status s = ResolveRoot(); !s.ok()) return s;
    place.host = rootHost_;
    place.name = rootHost_;
    place.root = true;
    return Status();
  }
  std::string host = drives_.at(parsed.drive);
  std::string key(1, parsed.drive);
  for (std::size_t i = 0; i < parsed.names.size(); ++i) {
    const std::string& name = parsed.names[i];
    const bool last = i + 1 == parsed.names.size();
    if (!last) {
      key += '\\';
      key += name;
      if (auto known = folders_.find(key); known != folders_.end()) {
        host = known->second;
        continue;
      }
    }
    host = JoinHost(host, MatchName({AT_FDCWD, host}, name));
    struct stat st {};
    if (!last && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders_[key] = host;
  }
  place.host = host;
  place.name = host;
  if (!parsed.names.empty()) {
    const auto [folder, name] = SplitHost(host);
    if (const int handle = FolderHandle(folder); handle >= 0) {
      place.dir = handle;
      place.name = name;
      place.kept = true;
    }
  }
  return Status();
}

template <typename Op>
Status PosixFileSystem::AtPlace(const std::string& path, int& error, Op&& op, bool lastAsSpelled) {
  for (int attempt = 0;; ++attempt) {
    Place place;
    if (Status s = Resolve(path, place, lastAsSpelled); !s.ok()) return s;
    error = op(place);
    if (error != ENOENT || attempt > 0 || !place.Stale()) return Status();
    ForgetFolders();
  }
}

Status PosixFileSystem::HostPath(const std::string& path, std::string& host) {
  host.clear();
  Place place;
  if (Status s = Resolve(path, place); !s.ok()) return s;
  host = place.host;
  return Status();
}

std::string PosixFileSystem::FullPath(const std::string& path) {
  Parsed parsed;
  if (!Parse(path, parsed).ok()) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
  }
  std::string out(1, parsed.drive);
  out += ':';
  if (parsed.names.empty()) return out + "\\";
  for (const std::string& name : parsed.names) out += "\\" + name;
  return out;
}

std::string PosixFileSystem::SpelledPath(const std::string& path) {
  Parsed parsed;
  if (!Parse(path, parsed).ok()) return FullPath(path);
  // Each name as its folder lists it (MatchName), from the drive's folder down; a name whose
  // folder cannot be listed stays as given, and so does every name after it.
  std::string host = drives_.at(parsed.drive);
  std::string out(1, parsed.drive);
  out += ':';
  if (parsed.names.empty()) return out + "\\";
  for (const std::string& name : parsed.names) {
    const std::string spelled = MatchName({AT_FDCWD, host}, name);
    host = JoinHost(host, spelled);
    out += "\\" + spelled;
  }
  return out;
}

Status PosixFileSystem::CurrentDirectory(std::string& directory) {
  directory.clear();
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ErrnoError(errno, true);
    buffer.resize(buffer.size() * 2);
  }
  const std::string host = buffer.data();
  // getcwd names a folder that is no longer there with "(unreachable)" in front: no path.
  if (host.empty() || host[0] != '/') return Error(SysError::kPathNotFound);
  // The drive whose folder is the longest prefix of the host path.
  char drive = 0;
  std::size_t rootLength = 0;
  for (const auto& [letter, root] : drives_) {
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const bool inside = host == base || base == "/" ||
                        (host.compare(0, base.size(), base) == 0 && host.size() > base.size() &&
                         host[base.size()] == '/');
    if (inside && (drive == 0 || base.size() > rootLength)) {
      drive = letter;
      rootLength = base == "/" ? 0 : base.size();
    }
  }
  if (drive == 0) {
    drive = 'z';
    rootLength = 0;
  }
  std::string rest = host.substr(rootLength);
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty() || rest[0] != '\\') rest.insert(rest.begin(), '\\');
  directory = std::string(1, drive) + ":" + rest;
  return Status();
}

Status PosixFileSystem::SetCurrentDirectory(const std::string& path) {
  int error = 0;
  if (Status s = AtPlace(path, error,
                         [](Place& place) {
                           if (!place.confined) return ::chdir(place.host.c_str()) == 0 ? 0 : errno;
                           const int fd = ::openat(place.dir, place.name.c_str(),
                                                   O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                           if (fd < 0) return errno;
                           const int result = ::fchdir(fd) == 0 ? 0 : errno;
                           ::close(fd);
                           return result;
                         });
      !s.ok())
    return s;
  // A link where the folder should be is taken like a file standing there.
  if (error == ELOOP) error = ENOTDIR;
  if (error != 0) return ErrnoError(error, error == ENOTDIR);
  return Status();
}

Status PosixFileSystem::CreateDirectory(const std::string& path) {
  int error = 0;
  std::string host;
  if (Status s = AtPlace(
          path, error,
          [&](Place& place) {
            host = place.host;
            if (::mkdirat(place.dir, place.name.c_str(), folderMode_) != 0) return errno;
            // The umask takes bits from the mode given; the owner's are put back.
            struct stat st {};
            if (ownerMasked_ &&
                ::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(st.st_mode) && (st.st_mode & 0700) != 0700)
              (void)::fchmodat(place.dir, place.name.c_str(), (st.st_mode & 07777) | 0700, 0);
            return 0;
          });
      !s.ok())
    return s;
  if (error != 0) return ErrnoError(error, true);
  Added(host);
  return Status();
}

Status PosixFileSystem::CreateFile(const std::string& path, bool mustBeNew,
                                   std::unique_ptr<File>& file) {
  file.reset();
  int error = 0, fd = -1;
  std::string host;
  const Status found = AtPlace(path, error, [&](Place& place) {
    host = place.host;
    // A new file needs no look first: O_EXCL refuses whatever stands there, a link included.
    // A name the folder's listing holds is refused without asking the system: over an
    // installed tree that is every file. Should someone else have deleted it meanwhile, the
    // caller only takes its way of replacing a file, which works where nothing stands.
    if (mustBeNew && place.listed) return EEXIST;
    if (!mustBeNew) {
      struct stat st {};
      if (::fstatat(place.dir, place.name.c_str(), &st, place.confined ? AT_SYMLINK_NOFOLLOW : 0) ==
              0 &&
          (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || (st.st_mode & 0222) == 0))
        return EACCES;
    }
    // O_EXCL alone already refuses a link at the name, one leading nowhere included, and
    // never opens what stands there.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : O_TRUNC) |
                      (place.confined || mustBeNew ? O_NOFOLLOW : 0);
    fd = ::openat(place.dir, place.name.c_str(), flags, fileMode_);
    return fd >= 0 ? 0 : errno;
  });
  if (!found.ok()) return found;
  if (error == EEXIST) return Error(SysError::kFileExists);
  if (error != 0) return ErrnoError(error, true);
  Added(host);
  if (ownerMasked_) OwnerKeepsAccess(fd);
  file = std::make_unique<PosixFile>(*this, fd);
  return Status();
}

void PosixFileSystem::OwnerKeepsAccess(int fd) {
  // The umask takes bits from the mode a file is created with; the owner's read and write are
  // put back. A file truncated in place keeps its mode, which already has the write bit.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0600) != 0600)
    (void)::fchmod(fd, (st.st_mode & 07777) | 0600);
}

namespace {
// What stands at a name that a move or a deletion may not take away: a folder or a read-only
// file. A link counts as itself, whatever it points at.
bool Protected(const struct stat& st) {
  return S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0);
}
}  // namespace

Status PosixFileSystem::OpenForAppend(const std::string& path, std::unique_ptr<File>& file) {
  file.reset();
  // Not following a link at the name, and not blocking: a pipe without a reader is refused at
  // once (ENXIO), not waited on.
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
  std::string refused;  // why what stands there is not opened, or kept open
  bool created = false;
  int error = 0, fd = -1;
  std::string host;
  if (Status s = AtPlace(
          path, error,
          [&](Place& place) {
            host = place.host;
            // What stands there is looked at first: anything but a regular file
            // is never opened (opening a device may do something of its own).
            struct stat st {};
            if (::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISREG(st.st_mode)) {
              refused = S_ISLNK(st.st_mode) ? kALinkStandsThere : kNotARegularFile;
              return 0;
            }
            fd = ::openat(place.dir, place.name.c_str(), flags | O_CREAT | O_EXCL, fileMode_);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) fd = ::openat(place.dir, place.name.c_str(), flags);
            if (fd < 0) {
              if (errno == ELOOP) refused = kALinkStandsThere;
              if (errno == ENXIO) refused = kNotARegularFile;
              return refused.empty() ? errno : 0;
            }
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
              refused = kNotARegularFile;
            } else if (st.st_nlink > 1) {
              // Another name of the same file: appending would change a file
              // somewhere else.
              refused = ManyNamesText(static_cast<unsigned long>(st.st_nlink));
            } else if (!created && st.st_uid != ::geteuid()) {
              // In a folder where anyone may make files, another user's file at the name may
              // have been put there for this run to write into. (A file this call made is the
              // run's own, whoever a mount says owns it.) A folder that cannot be looked at
              // counts as such a folder.
              struct stat folder {};
              const bool known = place.dir == AT_FDCWD
                                     ? ::stat(SplitHost(place.host).first.c_str(), &folder) == 0
                                     : ::fstat(place.dir, &folder) == 0;
              if (!known || (folder.st_mode & (S_ISVTX | S_IWOTH)) != 0)
                refused = kAnotherUsersFile;
            }
            return 0;
          });
      !s.ok()) {
    if (fd >= 0) ::close(fd);
    return s;
  }
  if (!refused.empty()) {
    if (fd >= 0) ::close(fd);
    return Status::Error(SysError::kAccessDenied, refused);
  }
  if (error != 0) return ErrnoError(error, true);
  // Each line is written whole; waiting for the disk is no harm to a regular file.
  (void)::fcntl(fd, F_SETFL, O_APPEND);
  if (created && ownerMasked_) OwnerKeepsAccess(fd);
  Added(host);
  file = std::make_unique<PosixFile>(*this, fd);
  return Status();
}

Status PosixFileSystem::MoveReplace(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    Place source, target;
    if (Status s = Resolve(from, source); !s.ok()) return s;
    const unsigned forgotten = forgotten_;
    if (Status s = Resolve(to, target); !s.ok()) return s;
    // The second lookup found a folder deleted meanwhile and closed the kept handles, the
    // first one's among them: both are looked up again.
    if (forgotten_ != forgotten) {
      if (attempt > 0) return Error(SysError::kPathNotFound);
      continue;
    }
    struct stat st {};
    const bool replacing =
        ::fstatat(target.dir, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && Protected(st)) return Error(SysError::kAccessDenied);
    // The new file takes the permissions of the file it replaces (without set-id bits), the
    // owner's read and write added.
    if (replacing && S_ISREG(st.st_mode)) {
      const mode_t mode = (st.st_mode & 0777) | 0600;
      if (source.confined) {
        (void)::fchmodat(source.dir, source.name.c_str(), mode, 0);
      } else {
        // Outside the root the folder may be one where others make files (a report in /tmp):
        // the mode is given to the file itself, never to what a link put at its name leads to.
        const int fd = ::openat(source.dir, source.name.c_str(),
                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat own {};
        if (fd >= 0 && ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode)) (void)::fchmod(fd, mode);
        if (fd >= 0) ::close(fd);
      }
    }
    if (::renameat(source.dir, source.name.c_str(), target.dir, target.name.c_str()) == 0) {
      Removed(source.host);
      Added(target.host);
      return Status();
    }
    const int error = errno;
    if (error != ENOENT || attempt > 0 || !(source.Stale() || target.Stale()))
      return ErrnoError(error, true);
    ForgetFolders();
  }
}

PathInfo PosixFileSystem::Inspect(const std::string& path) {
  PathInfo info;
  int error = 0;
  struct stat st {};
  if (!AtPlace(path, error,
               [&](Place& place) {
                 // The root itself is followed; every other last name is taken as it stands.
                 const int flags = place.root ? 0 : AT_SYMLINK_NOFOLLOW;
                 return ::fstatat(place.dir, place.name.c_str(), &st, flags) == 0 ? 0 : errno;
               })
           .ok() ||
      error != 0)
    return info;
  if (S_ISREG(st.st_mode)) {
    info.kind = PathKind::kFile;
    info.readOnly = (st.st_mode & 0222) == 0;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = PathKind::kDirectory;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = PathKind::kLink;
  } else {
    info.kind = PathKind::kOther;
  }
  return info;
}

Status PosixFileSystem::Identify(const std::string& path, FileId& id) {
  id = FileId{};
  Parsed parsed;
  if (Status s = Parse(path, parsed); !s.ok()) return s;
  // Every name on the way is followed, below the confined root too: the question is where the
  // path leads, not what this file system would do there.
  std::string host = drives_.at(parsed.drive);
  for (const std::string& name : parsed.names)
    host = JoinHost(host, MatchName({AT_FDCWD, host}, name));
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return ErrnoError(errno, true);
  id.volume = static_cast<std::uint64_t>(st.st_dev);
  id.file = static_cast<std::uint64_t>(st.st_ino);
  return Status();
}

Status PosixFileSystem::DeleteFile(const std::string& path) {
  int error = 0;
  std::string host;
  bool refused = false;
  if (Status s =
          AtPlace(path, error,
                  [&](Place& place) {
                    host = place.host;
                    struct stat st {};
                    if (::fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                      return errno;
                    refused = Protected(st);
                    if (refused) return 0;
                    // A link is deleted as itself, never what it points at.
                    return ::unlinkat(place.dir, place.name.c_str(), 0) == 0 ? 0 : errno;
                  });
      !s.ok())
    return s;
  if (refused) return Error(SysError::kAccessDenied);
  if (error != 0) return ErrnoError(error, error == ENOTDIR);
  Removed(host);
  return Status();
}

Status PosixFileSystem::FlushFileSystem(const std::string& path) {
  std::string host;
  if (Status s = HostPath(path, host); !s.ok()) return s;
  // syncfs needs a handle that can be read; a folder the user may only enter (and write in)
  // gives none, and then every file system is flushed.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != EACCES) return ErrnoError(errno, true);
    ::sync();
    return Status();
  }
  const int flushed = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  if (flushed == 0) return Status();
  return error == EIO ? Error(SysError::kWriteFault) : ErrnoError(error, false);
}

void PosixFileSystem::FlushTogether(std::span<File* const> files, std::span<Status> results) {
  const std::size_t count = std::min(files.size(), results.size());
  // The files by the file system they lie on: one syncfs each. A file of another kind, or one
  // that cannot be looked at, is flushed on its own.
  // A closed file (null) lies on the file system of files[0], kept open: FlushableClosedWith.
  std::map<dev_t, std::vector<std::size_t>> byDevice;
  std::vector<std::size_t> closed;
  for (std::size_t i = 0; i < count; ++i) {
    if (files[i] == nullptr) {
      closed.push_back(i);
      continue;
    }
    const auto* ours = dynamic_cast<const PosixFile*>(files[i]);
    struct stat info {};
    if (ours != nullptr && ours->Descriptor() >= 0 && ::fstat(ours->Descriptor(), &info) == 0)
      byDevice[info.st_dev].push_back(i);
    else
      results[i] = files[i]->Flush();
  }
  bool closedFlushed = closed.empty();
  for (const auto& [device, members] : byDevice) {
    const int fd = static_cast<const PosixFile*>(files[members.front()])->Descriptor();
    int flushed = ::syncfs(fd);
    while (flushed != 0 && errno == EINTR) flushed = ::syncfs(fd);
    if (members.front() == 0 && flushed == 0) closedFlushed = true;
    // A failure may be any file's of that file system since these were opened: each open
    // file's own flush then says whether it was one of these (the kernel keeps a write-back
    // failure for every file it hit).
    for (const std::size_t i : members) results[i] = flushed == 0 ? Status() : files[i]->Flush();
  }
  // A closed file cannot be asked alone (the failure kept for it may have gone with its cache),
  // so a failure of its file system's syncfs is told for each.
  for (const std::size_t i : closed)
    results[i] = closedFlushed ? Status() : Error(SysError::kWriteFault);
}

Status PosixFileSystem::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  int error = 0, fd = -1;
  if (Status s = AtPlace(path, error,
                         [&](Place& place) {
                           fd = ::openat(place.dir, place.name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC |
                                             (place.confined ? O_NOFOLLOW : 0));
                           return fd >= 0 ? 0 : errno;
                         });
      !s.ok())
    return s;
  if (error != 0) return ErrnoError(error == ELOOP ? ENOTDIR : error, true);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    error = errno;
    ::close(fd);
    return ErrnoError(error, true);
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  error = errno;
  ::closedir(dir);
  if (error != 0) {
    names.clear();
    return ErrnoError(error, true);
  }
  return Status();
}

Status PosixFileSystem::ReadFile(const std::string& path, std::uint64_t limit,
                                 std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  int error = 0, fd = -1;
  const auto open = [&](Place& place) {
    // Not blocking: a pipe standing there is refused, not waited on.
    fd = ::openat(place.dir, place.name.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | (place.confined ? O_NOFOLLOW : 0));
    return fd >= 0 ? 0 : errno;
  };
  // The name as spelled is the one a lookup would choose whenever it stands there.
  Status found = reader_ ? AtPlace(path, error, open, true) : Status();
  if (!reader_ || (found.ok() && error == ENOENT)) found = AtPlace(path, error, open);
  if (!found.ok()) return found;
  if (error != 0) return ErrnoError(error, error == ENOTDIR);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error(SysError::kAccessDenied);
  }
  // A read that fails part-way is an error, never a file cut short.
  const Status read = ReadUpTo(*this, static_cast<std::uint64_t>(st.st_size), limit, bytes,
                               [&](std::uint8_t* into, std::size_t size, std::size_t& got) {
                                 for (;;) {
                                   const ssize_t n = ::read(fd, into, size);
                                   if (n >= 0) {
                                     got = static_cast<std::size_t>(n);
                                     return Status();
                                   }
                                   if (errno != EINTR) return ErrnoError(errno, false);
                                 }
                               });
  ::close(fd);
  return read;
}

std::unique_ptr<FileSystem> PosixFileSystem::OpenReader() {
  auto reader = std::make_unique<PosixFileSystem>(drives_, umask_);
  reader->reader_ = true;
  // A run has up to four readers beside its own file system.
  reader->foldersKept_ = std::min(kFolderHandles, SpareDescriptors() / 16);
  // The root as Confine settled it (in the current directory's spelling), opened afresh by
  // the reader when it first needs it.
  reader->confined_ = confined_;
  reader->rootDrive_ = rootDrive_;
  reader->rootNames_ = rootNames_;
  return std::make_unique<OwnedReadOnlyFileSystem>(std::move(reader));
}

std::string PosixFileSystem::ErrorText(SysError code) {
  return WindowsErrorText(code);
}

}  // namespace platform
