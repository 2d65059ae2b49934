// The clean-up after a run that was killed: its temporary files go, nothing else does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "app/Options.h"
#include "export/PictureFile.h"
#include "platform/CommandLine.h"
#include "platform/InstanceLock.h"
#include "platform/ReadOnlyFileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/Ok.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::Ok;
using testing_support::TempDir;
using testing_support::WriteText;

TEST(KilledRun, LeftoverTemporariesAreRemovedAndNothingElse) {
  TempDir tmp;
  fs::create_directories(tmp / "erp");
  for (const char* name :
       {"~instalador-1.tmp", "~instalador-77.tmp", "cliente1.bmp", "~instalador-x.tmp",
        "instalador-2.tmp", "~instalador-3.tmp.bmp", "~instalador-restart-0123456789abcdef.new"})
    WriteText(tmp / "erp" / name, "x");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  RemoveLeftoverTemporaries(disk, "d:\\erp");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tmp / "erp"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  // A file waiting for a restart to take a held file's place is no leftover.
  EXPECT_EQ(left, (std::vector<std::string>{
                      "cliente1.bmp", "instalador-2.tmp", "~instalador-3.tmp.bmp",
                      "~instalador-restart-0123456789abcdef.new", "~instalador-x.tmp"}));
  RemoveLeftoverTemporaries(disk, "d:\\missing");  // a missing folder is passed over
}

}  // namespace
}  // namespace varnel
