// rand_s, the C runtime's door to the system's random numbers, is declared only on request.
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/System.h"

#include "platform/win32/Windows.h"

#include <cstdio>

#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "platform/win32/Win32FileSystem.h"

namespace platform {

namespace {

// The folder as compared: lower-cased (A to Z), without a trailing separator.
std::string Comparable(std::string path) {
  path = LowerAscii(path);
  for (char& c : path)
    if (c == '/') c = '\\';
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

// The wide command line as it was given, split by the installer's own rule (a backslash before
// a closing quote stays a backslash), not CommandLineToArgvW's.
std::vector<std::string> CommandLineArguments(int, char**) {
  return SplitWindowsCommandLine(Narrow(GetCommandLineW()));
}

std::string UserName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  if (!GetUserNameW(name, &size)) return "?";
  return Narrow(name);
}

std::string MachineName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return "?";
  return Narrow(name);
}

std::string ProgramPath() {
  // GetModuleFileNameW cuts the name to the buffer and says so only by filling it.
  for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
    std::wstring buffer(size, L'\0');
    const DWORD written = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (written == 0) return "?";
    if (written < size) {
      buffer.resize(written);
      return Narrow(buffer);
    }
  }
  return "?";
}

unsigned long ProcessId() {
  return GetCurrentProcessId();
}

std::string RandomHex(std::size_t bytes) {
  std::string hex;
  unsigned int word = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    if (i % 4 == 0 && rand_s(&word) != 0)
      word = static_cast<unsigned int>(GetTickCount() ^ (GetCurrentProcessId() * 2654435761u));
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", (word >> (8 * (i % 4))) & 0xffu);
    hex += digits;
  }
  return hex;
}

std::string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return "c:\\windows\\temp";
  return Narrow(folder);
}

bool InteractiveSession(std::string& why) {
  DWORD session = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == 0) {
    why = "session 0 (a service or a deployment agent)";
    return false;
  }
  USEROBJECTFLAGS flags{};
  if (HWINSTA station = GetProcessWindowStation();
      station != nullptr &&
      GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
      (flags.dwFlags & WSF_VISIBLE) == 0) {
    why = "no visible window station";
    return false;
  }
  return true;
}

bool IsSystemFolder(const std::string& folder) {
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return false;
  const std::string system = Comparable(Narrow(windows));
  const std::string path = Comparable(folder);
  return path == system ||
         (path.size() > system.size() && path.starts_with(system) && path[system.size()] == '\\');
}

}  // namespace platform
