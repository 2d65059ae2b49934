// The folders of the operating system that are never taken for the product's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Program.h"
#include "app/Root.h"
#include "app/RunRecord.h"
#include "app/StopGate.h"
#include "forms/Forms.h"
#include "platform/System.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/terminal/TerminalScreen.h"
#include "platform/testing/FaultFileSystem.h"
#include "platform/testing/RecordingScreen.h"
#include "sheets/SheetPlans.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Checks platform::IsSystemFolder on drive-lettered paths written with backslashes: the drive's
// root, the operating system's own folders and anything below them count as system folders, while
// tmp, srv, home and var do not.
TEST(SystemFolders, TheOperatingSystemsOwnFoldersAndNothingElse) {
  const std::pair<const char*, bool> cases[] = {
      {"z:\\", true},          {"z:\\usr", true},          {"z:\\usr\\local\\vexon7", true},
      {"z:\\etc\\x", true},    {"z:\\bin", true},          {"z:\\sbin", true},
      {"z:\\lib", true},       {"z:\\lib64\\x", true},     {"z:\\boot", true},
      {"z:\\proc\\1", true},   {"z:\\sys", true},          {"z:\\dev\\pts", true},
      {"z:\\run\\user", true}, {"z:\\srv\\vexon7", false}, {"z:\\home\\ana\\vexon7", false},
      {"z:\\tmp", false},      {"z:\\runx", false},        {"z:\\usrx\\y", false},
      {"z:\\opt\\usr", false}, {"z:\\var\\lib\\x", false},
  };
  // Streaming the folder into the expectation names the failing case in the test's output.
  for (const auto& [folder, system] : cases)
    EXPECT_EQ(platform::IsSystemFolder(folder), system) << folder;
}

}  // namespace
}  // namespace varnel
