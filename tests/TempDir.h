// A fresh temporary folder for one test, removed with everything in it afterwards; and the
// process's current directory restored when the test changed it.
//
// A test killed at its time limit never reaches the destructor, so the folder has an owner file
// beside it, <folder>.owner, held locked while the test process lives; tests/clear_leftovers.sh
// removes the folders whose owner file nobody holds (see tests/harness.sh).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    // The owner file takes its name only once locked, so the clean-up never finds it unheld
    // while this test lives.
    const std::string owning = path_.string() + ".owning";
    owner_ = ::open(owning.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (owner_ >= 0 && ::flock(owner_, LOCK_EX) == 0)
      ::rename(owning.c_str(), (path_.string() + ".owner").c_str());
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) savedCwd_ = cwd;
  }
  ~TempDir() {
    if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) {
    }
    std::error_code ignored;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
    ::unlink((path_.string() + ".owner").c_str());
    if (owner_ >= 0) ::close(owner_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& sub) const { return path_ / sub; }

 private:
  std::filesystem::path path_;
  std::string savedCwd_;
  int owner_ = -1;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The whole file, copied a buffer at a time (a character at a time is slow in the sanitizer
// build's tests, which read whole trees); empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return std::move(text).str();
}

}  // namespace testing_support
