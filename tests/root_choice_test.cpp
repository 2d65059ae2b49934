// Where a run installs: a folder given on purpose, the current folder, and the operating
// system's own folders refused.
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

// A file system whose current folder cannot be read, as when it was deleted under the process.
class LostFolder : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  platform::Status CurrentDirectory(std::string&) override {
    return Error(platform::SysError::kPathNotFound);
  }
};

// A file system whose current folder is the operating system's /etc.
class InSystemFolder : public platform::FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  platform::Status CurrentDirectory(std::string& directory) override {
    directory = "z:\\etc";
    return platform::Status();
  }
};

class RootChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp / "sistemas/vexon7/dedudodevorud");
    WriteText(tmp / "afile", "x");
    fs::create_directory_symlink(tmp / "sistemas/vexon7", tmp / "linked");
    fs::create_symlink(tmp / "afile", tmp / "linkedfile");
    ASSERT_EQ(::chdir((tmp / "sistemas").c_str()), 0);
  }
  TempDir tmp;
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
};

TEST_F(RootChoiceTest, AFolderGivenOnPurposeIsTakenAsTheCurrentFolderWouldBe) {
  struct Case {
    std::optional<std::string> given;
    const char* folder;  // the install root, or the start of the error
  };
  const Case cases[] = {
      {"d:\\Sistemas\\Vexon7", "d:\\sistemas\\vexon7"},
      {"d:/sistemas/vexon7/DEDUDODEVORUD", "d:\\sistemas\\vexon7"},
      {"vexon7", "d:\\sistemas\\vexon7"},  // relative to the current folder
      {"\\sistemas\\vexon7\\..\\vexon7", "d:\\sistemas\\vexon7"},
      {std::nullopt, "d:\\sistemas"},
      {"d:\\missing", "The install root \"d:\\missing\" does not exist."},
      {"d:\\afile", "The install root \"d:\\afile\" is not a folder."},
      // The root itself may be reached through a link to a folder.
      {"d:\\linked", "d:\\linked"},
      {"d:\\linkedfile", "The install root \"d:\\linkedfile\" is not a folder."},
  };
  for (const Case& c : cases) {
    const auto root = ChooseInstallRoot(files, c.given);
    const std::string& error = root.message();
    const std::string shown = c.given.value_or("(none)");
    if (root) {
      EXPECT_EQ(root->Folder(), c.folder) << shown;
      EXPECT_TRUE(error.empty()) << shown;
    } else {
      EXPECT_TRUE(error.starts_with(c.folder)) << shown << ": " << error;
      EXPECT_NE(error.find("Nothing was installed"), std::string::npos) << error;
    }
  }
}

TEST_F(RootChoiceTest, ACurrentFolderThatCannotBeReadIsNeverTaken) {
  LostFolder lost(files);
  const auto lostRoot = ChooseInstallRoot(lost, std::nullopt);
  EXPECT_FALSE(lostRoot);
  EXPECT_EQ(lostRoot.message(),
            "Cannot read the current folder: The system cannot find the path specified.");
  // A folder given on purpose does not need it.
  const auto root = ChooseInstallRoot(lost, "d:\\sistemas\\vexon7");
  ASSERT_TRUE(root) << root.message();
  EXPECT_EQ(root->Folder(), "d:\\sistemas\\vexon7");
}

// Started in a folder of the operating system: refused, telling how to give the product's
// folder in the terms of the command line used; a folder given on purpose is taken.
TEST_F(RootChoiceTest, ASystemFolderIsRefusedNamingTheOptionToGive) {
  InSystemFolder system(files);
  for (const char* option : {"--root", "/DIR= or --root"}) {
    const auto refused = ChooseInstallRoot(system, std::nullopt, {.rootOption = option});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(),
              "z:\\etc is a folder of the operating system, not the product's folder; nothing "
              "was installed. Start instalador from the product's folder, or give " +
                  std::string(option) + ".");
  }
  const auto root =
      ChooseInstallRoot(system, "d:\\sistemas\\vexon7", {.currentMustShowProduct = true});
  ASSERT_TRUE(root) << root.message();
  EXPECT_EQ(root->Folder(), "d:\\sistemas\\vexon7");
}

// Every path below `folder`, in order.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Started with other installers' switches and no folder given, the current folder is taken
// only when it shows the product; the plain rule takes it as it is. A product folder before its
// first installation (no btn yet) shows its dedudodevorud subfolder or the marker file.
TEST_F(RootChoiceTest, WithoutAFolderGivenInstallerSwitchesTakeOnlyTheProductsFolder) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;  // what the current folder holds
    const char* start;                          // where the run starts, below that folder
    bool product;
  };
  const Case cases[] = {
      {"an empty folder", [](const fs::path&) {}, "", false},
      {"a package folder holding the program",
       [](const fs::path& f) {
         WriteText(f / "instalador.exe", "MZ");
         fs::create_directories(f / "tools");
       },
       "", false},
      {"an installed product", [](const fs::path& f) { fs::create_directories(f / "btn/erp"); }, "",
       true},
      {"an empty btn folder", [](const fs::path& f) { fs::create_directories(f / "btn"); }, "",
       true},
      {"a first installation: the dedudodevorud subfolder",
       [](const fs::path& f) { fs::create_directories(f / "dedudodevorud"); }, "", true},
      {"a first installation: the marker file",
       [](const fs::path& f) {
         fs::create_directories(f / "txt");
         WriteText(f / "txt/pict.txt", "");
       },
       "", true},
      {"started from the dedudodevorud subfolder",
       [](const fs::path& f) { fs::create_directories(f / "dedudodevorud"); }, "dedudodevorud",
       true},
      {"a file named btn", [](const fs::path& f) { WriteText(f / "btn", "x"); }, "", false},
      {"a file named dedudodevorud", [](const fs::path& f) { WriteText(f / "dedudodevorud", ""); },
       "", false},
      {"a txt folder without the marker",
       [](const fs::path& f) {
         fs::create_directories(f / "txt");
         WriteText(f / "txt/leia.txt", "x");
       },
       "", false},
      {"a folder at the marker's name",
       [](const fs::path& f) { fs::create_directories(f / "txt/pict.txt"); }, "", false},
      {"btn one level down", [](const fs::path& f) { fs::create_directories(f / "old/btn"); }, "",
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path folder = tmp / ("c" + std::to_string(++n)) / "vexon7";
    fs::create_directories(folder);
    c.make(folder);
    ASSERT_EQ(::chdir((folder / c.start).c_str()), 0) << c.what;
    const std::string expected = "d:\\c" + std::to_string(n) + "\\vexon7";
    const auto before = Listing(folder);
    EXPECT_EQ(ShowsTheProduct(files, InstallRoot::FromDirectory(expected)), c.product) << c.what;
    const auto root = ChooseInstallRoot(
        files, std::nullopt, {.rootOption = "/DIR= or --root", .currentMustShowProduct = true});
    if (c.product) {
      ASSERT_TRUE(root) << c.what << ": " << root.message();
      EXPECT_EQ(root->Folder(), expected) << c.what;
    } else {
      EXPECT_FALSE(root) << c.what;
      EXPECT_EQ(root.message(),
                expected +
                    " is not the product's folder (it holds no btn or dedudodevorud "
                    "folder and no txt\\pict.txt); nothing was installed. Give the "
                    "product's folder with /DIR=FOLDER.")
          << c.what;
    }
    // The product's own rule: the current folder is the root, whatever it holds.
    const auto plain = ChooseInstallRoot(files, std::nullopt);
    ASSERT_TRUE(plain) << c.what << ": " << plain.message();
    EXPECT_EQ(plain->Folder(), expected) << c.what;
    EXPECT_EQ(Listing(folder), before) << c.what << ": nothing is made by looking";
  }
}

// A folder that /DIR= or /D= names and that does not exist is made, that one folder, when its
// parent is a folder; --root (and so the MSI, which passes its root that way) refuses it.
TEST_F(RootChoiceTest, AMissingFolderGivenIsCreatedOnlyWhenAskedAndItsParentExists) {
  struct Case {
    const char* given;
    bool create;          // RootRules::createMissingGiven
    const char* outcome;  // the install root, or the error
    const char* made;     // the folder made, below tmp, or nullptr
  };
  const Case cases[] = {
      {"d:\\sistemas\\nova", true, "d:\\sistemas\\nova", "sistemas/nova"},
      {"d:\\sistemas\\Nova2\\", true, "d:\\sistemas\\nova2", "sistemas/Nova2"},
      {"vexon8", true, "d:\\sistemas\\vexon8",
       "sistemas/vexon8"},                     // relative to the current folder
      {"d:\\nova", true, "d:\\nova", "nova"},  // in a drive's root
      {"d:\\sistemas\\vexon7\\dedudodevorud\\x", true, "d:\\sistemas\\vexon7",
       "sistemas/vexon7/dedudodevorud/x"},
      {"d:\\sistemas\\nova3", false,
       "The install root \"d:\\sistemas\\nova3\" does not exist. Nothing was installed.", nullptr},
      {"d:\\falta\\vexon7", true,
       "The install root \"d:\\falta\\vexon7\" does not exist, and neither does the folder "
       "\"d:\\falta\" it would be created in. Nothing was installed.",
       nullptr},
      {"d:\\afile\\vexon7", true,
       "The install root \"d:\\afile\\vexon7\" does not exist, and neither does the folder "
       "\"d:\\afile\" it would be created in. Nothing was installed.",
       nullptr},
      {"d:\\linkedfile\\vexon7", true,
       "The install root \"d:\\linkedfile\\vexon7\" does not exist, and neither does the folder "
       "\"d:\\linkedfile\" it would be created in. Nothing was installed.",
       nullptr},
  };
  for (const Case& c : cases) {
    bool created = !c.made;  // set either way
    const auto root = ChooseInstallRoot(files, c.given, {.createMissingGiven = c.create}, &created);
    const std::string& error = root.message();
    if (c.made) {
      ASSERT_TRUE(root) << c.given << ": " << error;
      EXPECT_EQ(root->Folder(), c.outcome) << c.given;
      EXPECT_TRUE(fs::is_directory(tmp / c.made)) << c.given;
      EXPECT_TRUE(fs::is_empty(tmp / c.made)) << c.given;
      EXPECT_TRUE(created) << c.given;
    } else {
      EXPECT_FALSE(root) << c.given;
      EXPECT_EQ(error, c.outcome);
      EXPECT_FALSE(created) << c.given;
    }
  }
  EXPECT_FALSE(fs::exists(tmp / "sistemas/nova3"));
  EXPECT_FALSE(fs::exists(tmp / "falta"));
  // A folder that exists is taken as it is, and is not said to be created.
  bool created = true;
  const auto existing =
      ChooseInstallRoot(files, "d:\\sistemas\\nova", {.createMissingGiven = true}, &created);
  ASSERT_TRUE(existing) << existing.message();
  EXPECT_FALSE(created);
}

// The current folder deleted under the process: a full path still works, and a relative one
// is refused for the real cause.
TEST_F(RootChoiceTest, ADeletedCurrentFolderIsNamedAsTheCause) {
  fs::create_directories(tmp / "gone");
  fs::create_directories(tmp / "vexon7");
  ASSERT_EQ(::chdir((tmp / "gone").c_str()), 0);
  fs::remove(tmp / "gone");
  platform::PosixFileSystem hostPaths;  // no drive map: the paths below are the host's
  const auto relative = ChooseInstallRoot(hostPaths, std::string("vexon7"));
  EXPECT_FALSE(relative);
  EXPECT_TRUE(relative.message().starts_with("Cannot read the current folder: "))
      << relative.message();
  const auto full = ChooseInstallRoot(hostPaths, (tmp / "vexon7").string());
  EXPECT_TRUE(full) << full.message();
  const Result<void> readable = CheckCurrentFolder(hostPaths, (tmp / "vexon7/x.log").string());
  EXPECT_TRUE(readable);
  EXPECT_EQ(readable.message(), "");
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
}

}  // namespace
}  // namespace varnel
