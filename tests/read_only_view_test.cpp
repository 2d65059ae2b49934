// The read-only view the plan-based modes run over.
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

// The view wraps a posix file system mapping drive d to the temp folder; every changing call must
// return kAccessDenied and leave the host untouched, while reads pass through.
TEST(ReadOnlyView, ReadsButNeverChanges) {
  TempDir tmp;
  WriteText(tmp / "a.bmp", "old");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::ReadOnlyFileSystem view(disk);
  using platform::SysError;
  EXPECT_EQ(view.CreateDirectory("d:\\new").code(), SysError::kAccessDenied);
  std::unique_ptr<platform::File> file;
  EXPECT_EQ(view.CreateFile("d:\\a.bmp", false, file).code(), SysError::kAccessDenied);
  // A refused CreateFile hands back no file.
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(view.DeleteFile("d:\\a.bmp").code(), SysError::kAccessDenied);
  EXPECT_EQ(view.MoveReplace("d:\\a.bmp", "d:\\b.bmp").code(), SysError::kAccessDenied);
  EXPECT_EQ(view.SetCurrentDirectory("d:\\").code(), SysError::kAccessDenied);
  std::vector<std::uint8_t> bytes;
  // The path's case differs from the file's, yet the read finds it; the limit of 3 is exactly the
  // file's size.
  ASSERT_TRUE(Ok(view.ReadFile("d:\\A.BMP", 3, bytes)));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_EQ(view.ReadFile("d:\\missing.bmp", 3, bytes).code(), SysError::kFileNotFound);
  std::vector<std::string> names;
  ASSERT_TRUE(Ok(view.ListDirectory("d:\\", names)));
  EXPECT_EQ(names, std::vector<std::string>{"a.bmp"});
  // The host folder is checked directly: no directory was made and the file kept its bytes.
  EXPECT_FALSE(fs::exists(tmp / "new"));
  EXPECT_EQ(testing_support::ReadText(tmp / "a.bmp"), "old");
}

}  // namespace
}  // namespace varnel
