// write_floor: the least any installer that writes a given tree, file by file in a given
// order, on one thread, can take. It reads every file of the tree into memory first and works
// out every folder and target path, then, and only that is timed, runs a plain C loop over
// them: make the folders a file is the first in, open the file (refusing an existing one), one
// write of the whole file, close. Nothing is allocated, looked up or copied in the loop. POSIX
// open/write/close natively, CreateFileW/WriteFile/CloseHandle in the Windows build.
//
//   write_floor [--close-delay <microseconds>] <order file> <source folder> <target folder>
//
// With --close-delay, each close is followed by that long a sleep (the slow-close mode of
// install_vs_tar, bench/SlowClose.h): what closing the files one after another costs when each
// close is slow.
//
// The order file has one path a line, relative to both folders, "\" or "/" between names (the
// paths of `instalador --list` with the install root cut off). Prints
//   files <n> bytes <n> load <seconds> write <seconds> cpu <seconds>
// where cpu is the processor time (user and system) of the write phase,
// and ends with 0, or with 1 and the reason when a file cannot be read or written.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "bench/SlowClose.h"

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
constexpr char kSeparator = '\\';

std::wstring Wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Reason() {
  return "system error " + std::to_string(GetLastError());
}

// The process's processor time so far, user and system.
double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                               t.dwLowDateTime) /
           1e7;
  };
  return seconds(kernel) + seconds(user);
}

using NativePath = std::wstring;
NativePath ToNative(const std::string& path) {
  return Wide(path);
}

bool MakeFolder(const NativePath& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteNew(const NativePath& path, const std::vector<char>& bytes,
              std::chrono::microseconds closeDelay) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                              &written, nullptr) != 0 &&
                                    written == bytes.size());
  const bool closed = CloseHandle(file) != 0;
  bench::CloseDelay(closeDelay);
  return closed && ok;
}
#else
constexpr char kSeparator = '/';

std::string Reason() {
  return std::strerror(errno);
}

bool MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

using NativePath = std::string;
NativePath ToNative(const std::string& path) {
  return path;
}

bool WriteNew(const NativePath& path, const std::vector<char>& bytes,
              std::chrono::microseconds closeDelay) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  bench::CloseDelay(closeDelay);
  return closed;
}
#endif

std::string Native(std::string path) {
  for (char& c : path)
    if (c == '\\' || c == '/') c = kSeparator;
  return path;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder + name;
  return folder + kSeparator + name;
}

}  // namespace

int main(int argc, char** argv) {
  std::chrono::microseconds closeDelay{0};
  if (argc == 6 && std::string(argv[1]) == "--close-delay") {
    closeDelay = std::chrono::microseconds(std::atol(argv[2]));
    bench::FineTimers();
    argv += 2;
    argc -= 2;
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s [--close-delay <microseconds>] <order file> <source folder> "
                 "<target folder>\n",
                 argv[0]);
    return 2;
  }
  std::ifstream order(argv[1]);
  if (!order) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::string> paths;
  for (std::string line; std::getline(order, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) paths.push_back(Native(line));
  }

  const auto loadStart = Clock::now();
  std::vector<std::vector<char>> contents;
  contents.reserve(paths.size());
  std::size_t total = 0;
  for (const std::string& path : paths) {
    std::ifstream in(Join(argv[2], path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
      std::fprintf(stderr, "cannot read %s\n", Join(argv[2], path).c_str());
      return 1;
    }
    total += bytes.size();
    contents.push_back(std::move(bytes));
  }
  const double load = std::chrono::duration<double>(Clock::now() - loadStart).count();

  // Worked out before the timing: each file's target path, and the folders it is the first
  // file in, in the order they are made.
  const std::string target = argv[3];
  std::vector<NativePath> targets;
  std::vector<NativePath> folders;
  std::vector<std::size_t> foldersBefore;  // file i makes folders [foldersBefore[i], [i + 1])
  {
    std::set<std::string> made;
    for (const std::string& path : paths) {
      foldersBefore.push_back(folders.size());
      for (std::size_t cut = path.find(kSeparator); cut != std::string::npos;
           cut = path.find(kSeparator, cut + 1))
        if (made.insert(path.substr(0, cut)).second)
          folders.push_back(ToNative(Join(target, path.substr(0, cut))));
      targets.push_back(ToNative(Join(target, path)));
    }
    foldersBefore.push_back(folders.size());
  }

  // Timed: the folders, made as the first file in each needs them, and the files in order.
  const auto writeStart = Clock::now();
  const double cpuStart = CpuSeconds();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t f = foldersBefore[i]; f < foldersBefore[i + 1]; ++f)
      if (!MakeFolder(folders[f])) {
        std::fprintf(stderr, "cannot make a folder of %s: %s\n", paths[i].c_str(),
                     Reason().c_str());
        return 1;
      }
    if (!WriteNew(targets[i], contents[i], closeDelay)) {
      std::fprintf(stderr, "cannot write %s: %s\n", Join(target, paths[i]).c_str(),
                   Reason().c_str());
      return 1;
    }
  }
  const double write = std::chrono::duration<double>(Clock::now() - writeStart).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("files %zu bytes %zu load %.4f write %.4f cpu %.4f\n", paths.size(), total, load,
              write, cpu);
  return 0;
}
