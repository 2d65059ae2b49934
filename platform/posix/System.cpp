/*
 * Gathers facts about the host and the running process for the portable layer: the arguments after
 * the program name, the effective user's name, the host name, the executable's path, the process
 * id, random hex text, the temporary folder, whether a display is present, and whether a
 * Windows-style folder lands in a system area of the host. The name lookups give "?" when the
 * system cannot answer, and the temporary folder falls back to /tmp.
 */
#include "platform/System.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/posix/PosixFileSystem.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // argv[0], the program itself, is skipped when present; with argc 0 the range is empty and so is
  // the result.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string UserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  // Used only when the password database has no entry for the effective user; an empty USER counts
  // as absent.
  if (const char* name = std::getenv("USER"); name != nullptr && *name != '\0') return name;
  return "?";
}

std::string MachineName() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte keeps the name terminated
  // even if the system truncates it.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "?";
  return name;
}

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "?";
    // A result that fills the buffer may have been cut short, so the buffer doubles (4096, then
    // 8192) and readlink runs again.
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

unsigned long ProcessId() {
  return static_cast<unsigned long>(::getpid());
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::getrandom(random.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Each missing byte i takes bits 8*(i%8) upward of the mixed value; byte 9 takes bits 8 to 15,
  // the same as byte 1.
  if (got < bytes) {
    // Without the system's source (an old kernel), the time and the process: a name that is
    // only unlikely to be taken, which the exclusive creation of the file still covers.
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() * 2654435761ULL));
    for (std::size_t i = got; i < bytes; ++i)
      random[i] = static_cast<unsigned char>(now >> (8 * (i % 8)));
  }
  std::string hex;
  // Two lower-case hex digits per byte, so 8 bytes give 16 characters.
  for (const unsigned char byte : random) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
    hex += digits;
  }
  return hex;
}

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // A TMPDIR that is not an absolute path is ignored.
  return folder != nullptr && *folder == '/' ? folder : "/tmp";
}

bool InteractiveSession(std::string& why) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  why = "no display";
  return false;
}

bool IsSystemFolder(const std::string& folder) {
  // Default drives, so only z: maps (onto "/"); any other drive fails HostPath and counts as not a
  // system folder.
  PosixFileSystem files;
  std::string host;
  if (!files.HostPath(folder, host).ok()) return false;
  if (host.empty() || host == "/") return true;
  // /dev/shm is the one folder under /dev meant for ordinary files: scratch space on a memory
  // file system, like /tmp.
  if (host == "/dev/shm" || host.starts_with("/dev/shm/")) return false;
  // The first name below "/".
  const std::string_view first = std::string_view(host).substr(
      1, host.find('/', 1) == std::string::npos ? std::string::npos : host.find('/', 1) - 1);
  // For /usr/local/share the first name is "usr", a system folder; for /home/me it is "home",
  // which is not.
  for (std::string_view system : {"usr", "etc", "bin", "sbin", "boot", "proc", "sys", "dev", "run"})
    if (first == system) return true;
  // Covers /lib, /lib64, /libexec and any other top-level name that starts with "lib".
  return first.starts_with("lib");
}

}  // namespace platform
