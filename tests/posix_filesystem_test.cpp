#include "platform/posix/PosixFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/testing/FaultFileSystem.h"
#include "tests/Ok.h"
#include "tests/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::Ok;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// A limit on what ReadFile reads that none of the small files here reaches.
constexpr std::uint64_t kAnyLength = 1 << 20;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  TempDir tmp;
  PosixFileSystem files{{{'d', tmp.path().string()}}};

  void Enter(const fs::path& dir) { ASSERT_EQ(::chdir(dir.c_str()), 0); }
  void Write(const std::string& path, const std::string& text) {
    std::unique_ptr<File> file;
    ASSERT_TRUE(Ok(files.CreateFile(path, false, file))) << path;
    EXPECT_TRUE(Ok(file->Write(text.data(), text.size())));
    EXPECT_TRUE(Ok(file->Close()));
  }
  // The error of creating a file at `path`.
  SysError CreateError(const std::string& path, bool mustBeNew) {
    std::unique_ptr<File> file;
    const Status status = files.CreateFile(path, mustBeNew, file);
    EXPECT_EQ(file == nullptr, !status.ok());
    return status.code();
  }
  std::string Cwd(PosixFileSystem& on) {
    std::string directory;
    EXPECT_TRUE(Ok(on.CurrentDirectory(directory)));
    return directory;
  }
};

TEST_F(PosixFileSystemTest, CurrentDirectoryInWindowsForm) {
  fs::create_directories(tmp / "Sistemas/Vexon7");
  Enter(tmp / "Sistemas/Vexon7");
  EXPECT_EQ(Cwd(files), "d:\\Sistemas\\Vexon7");
  Enter(tmp.path());
  EXPECT_EQ(Cwd(files), "d:\\");

  // Without a drive map, z: is the host's root, as under Wine.
  PosixFileSystem plain;
  EXPECT_EQ(
      Cwd(plain), "z:" + [&] {
        std::string p = tmp.path().string();
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
      }());
}

// Files are created through a handle on their folder; a folder deleted and made again
// meanwhile gets its files all the same, and more folders than handles are kept work too.
TEST_F(PosixFileSystemTest, FilesInFoldersReplacedMeanwhile) {
  fs::create_directories(tmp / "btn/erp");
  Write("d:\\btn\\erp\\a.bmp", "first");
  fs::remove_all(tmp / "btn/erp");
  fs::create_directories(tmp / "btn/erp");
  Write("d:\\btn\\erp\\b.bmp", "second");
  EXPECT_EQ(ReadText(tmp / "btn/erp/b.bmp"), "second");
  EXPECT_FALSE(fs::exists(tmp / "btn/erp/a.bmp"));
  fs::remove_all(tmp / "btn/erp");
  EXPECT_EQ(CreateError("d:\\btn\\erp\\c.bmp", true), SysError::kPathNotFound);

  for (int i = 0; i < 100; ++i) {
    fs::create_directories(tmp / "many" / std::to_string(i));
    Write("d:\\many\\" + std::to_string(i) + "\\f.txt", std::to_string(i));
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(ReadText(tmp / "many" / std::to_string(i) / "f.txt"), std::to_string(i));
}

TEST_F(PosixFileSystemTest, SeparatorsAndCaseOfExistingNames) {
  fs::create_directories(tmp / "Vexon7/BTN");
  // Mixed and doubled separators, names in another case than on disk.
  EXPECT_TRUE(Ok(files.CreateDirectory("d:\\vexon7\\\\btn/selvo")));
  EXPECT_TRUE(fs::is_directory(tmp / "Vexon7/BTN/selvo"));
  Write("D:/VEXON7//btn\\Selvo/Cliente1.BMP", "one");
  EXPECT_EQ(ReadText(tmp / "Vexon7/BTN/selvo/Cliente1.BMP"), "one") << "new names as spelled";
  Write("d:\\vexon7\\btn\\selvo\\cliente1.bmp", "two");
  EXPECT_EQ(ReadText(tmp / "Vexon7/BTN/selvo/Cliente1.BMP"), "two") << "existing name matched";
  EXPECT_FALSE(fs::exists(tmp / "Vexon7/BTN/selvo/cliente1.bmp"));
  EXPECT_TRUE(files.FileExists("d:\\VEXON7\\BTN\\SELVO\\CLIENTE1.BMP"));
  EXPECT_FALSE(files.FileExists("d:\\vexon7\\btn\\selvo")) << "a folder is no file";
}

TEST_F(PosixFileSystemTest, ExactNameWinsOverCaseVariant) {
  fs::create_directories(tmp / "ABC");
  fs::create_directories(tmp / "abc");
  Write("d:\\abc\\f.txt", "lower");
  Write("d:\\ABC\\f.txt", "upper");
  EXPECT_EQ(ReadText(tmp / "abc/f.txt"), "lower");
  EXPECT_EQ(ReadText(tmp / "ABC/f.txt"), "upper");
  // Neither spelled exactly: the choice is stable (the lowest name).
  Write("d:\\Abc\\g.txt", "mixed");
  EXPECT_EQ(ReadText(tmp / "ABC/g.txt"), "mixed");
}

// Names this file system created, replaced or deleted are matched as they are now, also in a
// folder it has already searched for case variants.
TEST_F(PosixFileSystemTest, OwnChangesAreSeenByLaterLookups) {
  fs::create_directories(tmp / "erp");
  Write("d:\\erp\\New.bmp", "1");  // not there yet: the folder is searched
  Write("d:\\ERP\\NEW.BMP", "2");
  EXPECT_EQ(ReadText(tmp / "erp/New.bmp"), "2");
  EXPECT_FALSE(fs::exists(tmp / "erp/NEW.BMP"));

  Write("d:\\erp\\~t.tmp", "3");
  EXPECT_TRUE(Ok(files.MoveReplace("d:\\erp\\~t.tmp", "d:\\erp\\other.bmp")));
  Write("d:\\erp\\OTHER.bmp", "4");
  EXPECT_EQ(ReadText(tmp / "erp/other.bmp"), "4");
  EXPECT_FALSE(files.FileExists("d:\\erp\\~T.TMP")) << "moved away";

  EXPECT_TRUE(Ok(files.DeleteFile("d:\\erp\\new.bmp")));
  Write("d:\\erp\\NEW.BMP", "5");
  EXPECT_EQ(ReadText(tmp / "erp/NEW.BMP"), "5") << "created as spelled once the old one is gone";
  EXPECT_FALSE(fs::exists(tmp / "erp/New.bmp"));

  EXPECT_TRUE(Ok(files.CreateDirectory("d:\\erp\\Sub")));
  Write("d:\\erp\\sub\\a.bmp", "6");
  EXPECT_EQ(ReadText(tmp / "erp/Sub/a.bmp"), "6");
}

TEST_F(PosixFileSystemTest, FullPathNormalises) {
  fs::create_directories(tmp / "sistemas/vexon7");
  Enter(tmp / "sistemas/vexon7");
  const std::pair<const char*, const char*> cases[] = {
      {"d:\\vexon7\\btn/pet/a1.bmp", "d:\\vexon7\\btn\\pet\\a1.bmp"},
      {"d:\\\\btn", "d:\\btn"},
      {"d:\\a\\.\\b\\..\\c", "d:\\a\\c"},
      {"btn\\x.bmp", "d:\\sistemas\\vexon7\\btn\\x.bmp"},
      {"\\txt", "d:\\txt"},
      {"D:\\Keep\\Case", "d:\\Keep\\Case"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(files.FullPath(in), out) << in;
}

// What the log and report show: each name that exists as its folder spells it, below the root a
// run is confined to too; the names from the first missing one on as given.
TEST_F(PosixFileSystemTest, SpelledPathShowsNamesAsTheDiskHoldsThem) {
  fs::create_directories(tmp / "Sistemas/Vexon7/BTN/pet");
  fs::create_directories(tmp / "Sistemas/Vexon7/txt");
  fs::create_directories(tmp / "Sistemas/vexon7");  // an exact match wins over a case variant
  WriteText(tmp / "Sistemas/Vexon7/BTN/pet/Fundo.JPG", "x");
  Enter(tmp / "Sistemas");
  const std::pair<const char*, const char*> cases[] = {
      {"d:\\sistemas\\vexon7\\btn\\pet\\fundo.jpg", "d:\\Sistemas\\vexon7\\btn\\pet\\fundo.jpg"},
      {"d:\\SISTEMAS\\VEXON7X\\btn", "d:\\Sistemas\\VEXON7X\\btn"},
      {"d:/sistemas/./Vexon7/btn/PET/fundo.jpg", "d:\\Sistemas\\Vexon7\\BTN\\pet\\Fundo.JPG"},
      {"Vexon7\\Txt\\new\\Pict.txt", "d:\\Sistemas\\Vexon7\\txt\\new\\Pict.txt"},
      {"d:\\", "d:\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(files.SpelledPath(in), out) << in;
  // Below the confined root, where the run opens every folder from its parent, the same.
  files.Confine("d:\\SISTEMAS\\Vexon7");
  Write("d:\\sistemas\\vexon7\\btn\\pet\\novo.bmp", "y");
  EXPECT_EQ(files.SpelledPath("d:\\sistemas\\Vexon7\\btn\\pet\\NOVO.bmp"),
            "d:\\Sistemas\\Vexon7\\BTN\\pet\\novo.bmp");
}

TEST_F(PosixFileSystemTest, ErrorsInWindowsTerms) {
  fs::create_directories(tmp / "have");
  WriteText(tmp / "have/ro.bmp", "keep");
  fs::permissions(tmp / "have/ro.bmp", fs::perms::owner_read | fs::perms::group_read);

  EXPECT_EQ(files.CreateDirectory("d:\\have").code(), SysError::kAlreadyExists);
  EXPECT_EQ(files.CreateDirectory("d:\\missing\\sub").code(), SysError::kPathNotFound);

  std::unique_ptr<File> none;
  const Status missing = files.CreateFile("d:\\missing\\a.bmp", false, none);
  EXPECT_EQ(missing.code(), SysError::kPathNotFound);
  EXPECT_EQ(missing.text(), "The system cannot find the path specified.");
  EXPECT_EQ(CreateError("d:\\have", false), SysError::kAccessDenied)
      << "a folder in place of the file";

  // A file without write permission is read-only, also for root.
  EXPECT_TRUE(files.Inspect("d:\\have\\ro.bmp").readOnly);
  EXPECT_EQ(CreateError("d:\\have\\ro.bmp", false), SysError::kAccessDenied);
  EXPECT_EQ(files.DeleteFile("d:\\have\\ro.bmp").code(), SysError::kAccessDenied);
  EXPECT_EQ(ReadText(tmp / "have/ro.bmp"), "keep");

  Write("d:\\have\\new.bmp", "x");
  EXPECT_EQ(CreateError("d:\\have\\new.bmp", true), SysError::kFileExists);

  EXPECT_EQ(files.CreateDirectory("\\\\server\\share\\vexon7").code(), SysError::kBadNetPath);
  EXPECT_EQ(files.CreateDirectory("q:\\unmapped").code(), SysError::kPathNotFound);
  EXPECT_EQ(files.DeleteFile("d:\\have\\absent.bmp").code(), SysError::kFileNotFound);
}

TEST_F(PosixFileSystemTest, CreateAlwaysTruncatesAndMoveReplaces) {
  WriteText(tmp / "a.bmp", "a much longer old content");
  Write("d:\\a.bmp", "new");
  EXPECT_EQ(ReadText(tmp / "a.bmp"), "new");

  Write("d:\\a.tmp", "replacement");
  EXPECT_TRUE(Ok(files.MoveReplace("d:\\a.tmp", "d:\\A.BMP")));
  EXPECT_EQ(ReadText(tmp / "a.bmp"), "replacement");
  EXPECT_FALSE(fs::exists(tmp / "a.tmp"));

  Write("d:\\b.tmp", "b");
  fs::permissions(tmp / "a.bmp", fs::perms::owner_read);
  EXPECT_EQ(files.MoveReplace("d:\\b.tmp", "d:\\a.bmp").code(), SysError::kAccessDenied);
  EXPECT_EQ(ReadText(tmp / "a.bmp"), "replacement");

  EXPECT_TRUE(Ok(files.DeleteFile("d:\\b.tmp")));
  EXPECT_FALSE(fs::exists(tmp / "b.tmp"));
}

TEST_F(PosixFileSystemTest, LongCurrentDirectory) {
  fs::path deep = tmp.path();
  std::string expected = "d:";
  for (int i = 0; i < 30; ++i) {
    const std::string name = "folder-with-a-long-name-" + std::to_string(i);
    deep /= name;
    expected += "\\" + name;
  }
  fs::create_directories(deep);
  Enter(deep);
  ASSERT_GT(expected.size(), 700u);
  EXPECT_EQ(Cwd(files), expected);
  EXPECT_TRUE(Ok(files.SetCurrentDirectory(expected + "\\..\\folder-with-a-long-name-29")));
  EXPECT_TRUE(Ok(files.CreateDirectory(expected + "\\btn")));
  EXPECT_TRUE(fs::is_directory(deep / "btn"));
}

// Every file below a folder with its content ("<link>" for a link), to see that nothing in it
// changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      out[name] = "<link>";
    } else if (entry.is_regular_file()) {
      out[name] = ReadText(entry.path());
    } else {
      out[name] = "<folder>";
    }
  }
  return out;
}

// Below the confined root, a link standing for a folder (btn, an edition folder, txt) is taken
// like a file standing there: no call reaches through it, and nothing outside changes.
TEST_F(PosixFileSystemTest, NoCallReachesThroughALinkBelowTheRoot) {
  struct Case {
    const char* link;    // below the root, pointing at the outside folder
    const char* folder;  // the Windows path of the link
  };
  const Case cases[] = {
      {"btn", "d:\\root\\btn"},
      {"btn/pet", "d:\\root\\btn\\pet"},
      {"txt", "d:\\root\\txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove_all(tmp / "root");
    fs::remove_all(tmp / "outside");
    fs::create_directories((tmp / "root" / c.link).parent_path());
    fs::create_directories(tmp / "outside");
    WriteText(tmp / "outside/pict.txt", "victim");
    WriteText(tmp / "outside/~instalador-1.tmp", "victim too");
    fs::create_directory_symlink(tmp / "outside", tmp / "root" / c.link);
    const auto before = Snapshot(tmp / "outside");
    files.Confine("d:\\root");
    const std::string in = std::string(c.folder) + "\\";

    EXPECT_EQ(CreateError(in + "new.bmp", true), SysError::kPathNotFound);
    EXPECT_EQ(CreateError(in + "pict.txt", false), SysError::kPathNotFound);
    EXPECT_EQ(files.CreateDirectory(in + "sub").code(), SysError::kPathNotFound);
    EXPECT_EQ(files.CreateDirectory(c.folder).code(), SysError::kAlreadyExists);
    EXPECT_EQ(files.DeleteFile(in + "pict.txt").code(), SysError::kPathNotFound);
    EXPECT_EQ(files.DeleteFile(in + "~instalador-1.tmp").code(), SysError::kPathNotFound);
    EXPECT_EQ(files.MoveReplace(in + "~instalador-1.tmp", in + "pict.txt").code(),
              SysError::kPathNotFound);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(files.ReadFile(in + "pict.txt", kAnyLength, bytes).ok());
    std::vector<std::string> names;
    EXPECT_FALSE(files.ListDirectory(c.folder, names).ok());
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(files.SetCurrentDirectory(c.folder).ok());
    EXPECT_EQ(files.Inspect(c.folder).kind, PathKind::kLink);
    EXPECT_EQ(files.Inspect(in + "pict.txt").kind, PathKind::kMissing);
    std::string host;
    EXPECT_EQ(files.HostPath(in + "pict.txt", host).code(), SysError::kPathNotFound);

    EXPECT_EQ(Snapshot(tmp / "outside"), before);
    EXPECT_TRUE(fs::is_symlink(tmp / "root" / c.link)) << "the link itself stays";
  }
}

// A link at the last name below the root is taken as itself: reported as a link, never read,
// truncated or written through; a move replaces it and a deletion removes only the link.
TEST_F(PosixFileSystemTest, LinkAtTheLastNameIsTakenAsItself) {
  fs::create_directories(tmp / "root/btn/pet");
  fs::create_directories(tmp / "outside/folder");
  WriteText(tmp / "outside/victim.bmp", "victim");
  fs::create_symlink(tmp / "outside/victim.bmp", tmp / "root/btn/pet/a.bmp");
  fs::create_symlink(tmp / "outside/victim.bmp", tmp / "root/btn/pet/b.bmp");
  fs::create_directory_symlink(tmp / "outside/folder", tmp / "root/btn/pet/c.bmp");
  const auto before = Snapshot(tmp / "outside");
  files.Confine("d:\\root");

  EXPECT_EQ(files.Inspect("d:\\root\\btn\\pet\\a.bmp").kind, PathKind::kLink);
  EXPECT_FALSE(files.FileExists("d:\\root\\btn\\pet\\a.bmp"));
  EXPECT_EQ(CreateError("d:\\root\\btn\\pet\\a.bmp", true), SysError::kFileExists);
  EXPECT_EQ(CreateError("d:\\root\\btn\\pet\\a.bmp", false), SysError::kAccessDenied);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(files.ReadFile("d:\\root\\btn\\pet\\a.bmp", kAnyLength, bytes).code(),
            SysError::kAccessDenied);

  Write("d:\\root\\btn\\pet\\a.new", "installed");
  EXPECT_TRUE(Ok(files.MoveReplace("d:\\root\\btn\\pet\\a.new", "d:\\root\\btn\\pet\\a.bmp")));
  EXPECT_FALSE(fs::is_symlink(tmp / "root/btn/pet/a.bmp"));
  EXPECT_EQ(ReadText(tmp / "root/btn/pet/a.bmp"), "installed");
  Write("d:\\root\\btn\\pet\\c.new", "over a link to a folder");
  EXPECT_TRUE(Ok(files.MoveReplace("d:\\root\\btn\\pet\\c.new", "d:\\root\\btn\\pet\\c.bmp")));
  EXPECT_EQ(ReadText(tmp / "root/btn/pet/c.bmp"), "over a link to a folder");

  EXPECT_TRUE(Ok(files.DeleteFile("d:\\root\\btn\\pet\\b.bmp")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "root/btn/pet/b.bmp")));
  EXPECT_EQ(Snapshot(tmp / "outside"), before);
}

// Neither a pipe nor a device is read: a pipe at a path is refused at once, not waited on.
TEST_F(PosixFileSystemTest, PipeIsNeitherFileNorWaitedOn) {
  fs::create_directories(tmp / "root/btn");
  ASSERT_EQ(::mkfifo((tmp / "root/btn/a.bmp").c_str(), 0666), 0);
  files.Confine("d:\\root");
  EXPECT_EQ(files.Inspect("d:\\root\\btn\\a.bmp").kind, PathKind::kOther);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(files.ReadFile("d:\\root\\btn\\a.bmp", kAnyLength, bytes).code(),
            SysError::kAccessDenied);
  // A log at a pipe nobody reads is refused at once; one at a device too.
  std::unique_ptr<File> log;
  EXPECT_EQ(files.OpenForAppend("d:\\root\\btn\\a.bmp", log).code(), SysError::kAccessDenied);
  EXPECT_EQ(log, nullptr);
  PosixFileSystem host;
  EXPECT_EQ(host.OpenForAppend("/dev/null", log).code(), SysError::kAccessDenied);
}

// A file longer than the reader's limit is refused by its length, before anything is read or
// allocated: a sparse file of 100 GiB (which costs its maker no disk) is turned down at once, by
// the run's file system and by a reader alike. A file of the limit's length is read whole.
TEST_F(PosixFileSystemTest, FileLongerThanTheLimitIsNotRead) {
  fs::create_directories(tmp / "root/btn");
  WriteText(tmp / "root/btn/right.bmp", "12345");
  WriteText(tmp / "root/btn/empty.bmp", "");
  for (const std::uintmax_t length : {std::uintmax_t{6}, std::uintmax_t{100} << 30}) {
    const fs::path huge = tmp / ("root/btn/long" + std::to_string(length) + ".bmp");
    WriteText(huge, "12345");
    fs::resize_file(huge, length);
  }
  files.Confine("d:\\root");
  std::unique_ptr<FileSystem> reader = files.OpenReader();
  ASSERT_NE(reader, nullptr);
  struct Case {
    const char* name;
    std::uint64_t limit;
    SysError code;
    std::size_t read;
  };
  const Case cases[] = {
      {"right.bmp", 5, SysError::kNone, 5},
      {"right.bmp", 4, SysError::kFileTooLarge, 0},
      {"right.bmp", 0, SysError::kFileTooLarge, 0},
      {"empty.bmp", 0, SysError::kNone, 0},
      {"long6.bmp", 5, SysError::kFileTooLarge, 0},
      {"long107374182400.bmp", 5, SysError::kFileTooLarge, 0},
      {"long107374182400.bmp", (std::uint64_t{100} << 30) - 1, SysError::kFileTooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
    for (FileSystem* on : {static_cast<FileSystem*>(&files), reader.get()}) {
      std::vector<std::uint8_t> bytes(3, 'x');
      EXPECT_EQ(on->ReadFile("d:\\root\\btn\\" + std::string(c.name), c.limit, bytes).code(),
                c.code);
      EXPECT_EQ(bytes.size(), c.read);
    }
  }
}

// With the current folder deleted, a host path ("/srv/vexon7") still names its place; only a
// relative path needs the current folder.
TEST_F(PosixFileSystemTest, FullHostPathsNeedNoCurrentFolder) {
  fs::create_directories(tmp / "gone");
  fs::create_directories(tmp / "root");
  Enter(tmp / "gone");
  fs::remove(tmp / "gone");
  PosixFileSystem host;
  std::string windows = "z:" + (tmp / "root").string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  EXPECT_EQ(host.FullPath((tmp / "root").string()), windows);
  EXPECT_EQ(host.Inspect((tmp / "root").string()).kind, PathKind::kDirectory);
  std::unique_ptr<File> log;
  EXPECT_TRUE(Ok(host.OpenForAppend((tmp / "root/run.log").string(), log)));
  std::string cwd;
  EXPECT_EQ(host.CurrentDirectory(cwd).code(), SysError::kPathNotFound);
  EXPECT_EQ(host.Inspect("root").kind, PathKind::kMissing);
  Enter(tmp.path());
}

// New files and folders take what the umask leaves, but never lock their owner out; a file
// replaced keeps its permissions.
TEST_F(PosixFileSystemTest, ModesFollowTheUmaskOwnerKeepsAccess) {
  struct Case {
    unsigned umask;
    unsigned file, folder;  // modes of new ones
  };
  const Case cases[] = {
      {0022, 0644, 0755}, {0077, 0600, 0700}, {0027, 0640, 0750},
      {0777, 0600, 0700}, {0277, 0600, 0700}, {0000, 0666, 0777},
  };
  const auto modeOf = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return static_cast<unsigned>(st.st_mode & 07777);
  };
  const mode_t before = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << c.umask);
    // The process's own umask is what a run has; the file system is told the same.
    ::umask(c.umask);
    EXPECT_EQ(ProcessUmask(), c.umask);
    const fs::path dir = tmp / ("u" + std::to_string(c.umask));
    fs::create_directories(dir);
    PosixFileSystem disk{{{'d', dir.string()}}, c.umask};
    disk.Confine("d:\\");
    ASSERT_TRUE(Ok(disk.CreateDirectory("d:\\btn")));
    EXPECT_EQ(modeOf(dir / "btn"), c.folder);
    std::unique_ptr<File> file;
    ASSERT_TRUE(Ok(disk.CreateFile("d:\\btn\\new.bmp", true, file)));
    EXPECT_TRUE(Ok(file->Close()));
    EXPECT_EQ(modeOf(dir / "btn/new.bmp"), c.file);
    // Outside the root too: the log.
    PosixFileSystem host{{}, c.umask};
    ASSERT_TRUE(Ok(host.OpenForAppend((dir / "run.log").string(), file)));
    EXPECT_TRUE(Ok(file->Close()));
    EXPECT_EQ(modeOf(dir / "run.log"), c.file);

    // A file replaced keeps its mode; the owner's read is added when it was missing.
    for (const auto& [had, has] :
         std::map<unsigned, unsigned>{{0640, 0640}, {0604, 0604}, {0200, 0600}, {04755, 0755}}) {
      SCOPED_TRACE(testing::Message() << "replaced 0" << std::oct << had);
      WriteText(dir / "btn/old.bmp", "old");
      ASSERT_EQ(::chmod((dir / "btn/old.bmp").c_str(), had), 0);
      ASSERT_TRUE(Ok(disk.CreateFile("d:\\btn\\~new.tmp", true, file)));
      EXPECT_TRUE(Ok(file->Close()));
      ASSERT_TRUE(Ok(disk.MoveReplace("d:\\btn\\~new.tmp", "d:\\btn\\old.bmp")));
      EXPECT_EQ(modeOf(dir / "btn/old.bmp"), has);
    }
  }
  ::umask(before);
}

// The root and the folders above it are the user's: reached through links, they still work.
TEST_F(PosixFileSystemTest, RootReachedThroughLinks) {
  fs::create_directories(tmp / "data/vexon7");
  fs::create_directory_symlink(tmp / "data", tmp / "srv");
  fs::create_directory_symlink(tmp / "data/vexon7", tmp / "vexon7");
  for (const char* root : {"d:\\srv\\vexon7", "d:\\vexon7"}) {
    SCOPED_TRACE(root);
    files.Confine(root);
    const std::string btn = std::string(root) + "\\btn";
    EXPECT_TRUE(Ok(files.CreateDirectory(btn))) << "creates data/vexon7/btn the first time";
    Write(btn + "\\a.bmp", root);
    EXPECT_EQ(ReadText(tmp / "data/vexon7/btn/a.bmp"), root);
    EXPECT_EQ(files.Inspect(root).kind, PathKind::kDirectory);
    EXPECT_TRUE(Ok(files.SetCurrentDirectory(root)));
    EXPECT_TRUE(Ok(files.DeleteFile(btn + "\\a.bmp")));
    EXPECT_TRUE(Ok(files.SetCurrentDirectory("d:\\")));
    fs::remove(tmp / "data/vexon7/btn");
  }
}

// The root names the folder the current directory runs through, in the case it has on disk,
// even when a sibling is spelled exactly like the root's text.
TEST_F(PosixFileSystemTest, ConfinedRootIsTheCurrentDirectoryInItsCase) {
  fs::create_directories(tmp / "x/VEXON7/dedudodevorud");
  fs::create_directories(tmp / "x/vexon7");
  for (const char* started : {"x/VEXON7", "x/VEXON7/dedudodevorud"}) {
    SCOPED_TRACE(started);
    Enter(tmp / started);
    files.Confine("d:\\x\\vexon7");
    EXPECT_TRUE(Ok(files.CreateDirectory("d:\\x\\vexon7\\btn")));
    Write("d:\\x\\vexon7\\btn\\a.bmp", started);
    EXPECT_EQ(ReadText(tmp / "x/VEXON7/btn/a.bmp"), started);
    EXPECT_TRUE(Ok(files.SetCurrentDirectory("d:\\x\\vexon7")));
    EXPECT_EQ(Cwd(files), "d:\\x\\VEXON7");
    fs::remove_all(tmp / "x/VEXON7/btn");
  }
  EXPECT_TRUE(fs::is_empty(tmp / "x/vexon7")) << "the sibling received nothing";

  // Started elsewhere, the root's text decides as any path's does: the exact name.
  Enter(tmp.path());
  files.Confine("d:\\x\\vexon7");
  Write("d:\\x\\vexon7\\b.bmp", "exact");
  EXPECT_EQ(ReadText(tmp / "x/vexon7/b.bmp"), "exact");
}

// The folders below the root are kept open between calls. One deleted and made again is found
// again; one deleted and replaced by a link is not followed.
TEST_F(PosixFileSystemTest, ConfinedFolderReplacedMeanwhile) {
  fs::create_directories(tmp / "root/btn/erp");
  fs::create_directories(tmp / "outside");
  files.Confine("d:\\root");
  Write("d:\\root\\btn\\erp\\a.bmp", "first");
  fs::remove_all(tmp / "root/btn");
  fs::create_directories(tmp / "root/btn/erp");
  Write("d:\\root\\btn\\erp\\b.bmp", "second");
  EXPECT_EQ(ReadText(tmp / "root/btn/erp/b.bmp"), "second");

  fs::remove_all(tmp / "root/btn/erp");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/btn/erp");
  EXPECT_EQ(CreateError("d:\\root\\btn\\erp\\c.bmp", true), SysError::kPathNotFound);
  EXPECT_TRUE(fs::is_empty(tmp / "outside"));
}

// A reader reads below the confined root exactly as the file system it came from: the name as
// spelled or its case variant, a link at the end or in the way refused, a folder or a pipe not
// a file. It changes nothing, and goes on working when the file system that made it is gone.
TEST_F(PosixFileSystemTest, ReaderReadsAsConfinedAndChangesNothing) {
  fs::create_directories(tmp / "root/btn/Pet");
  fs::create_directories(tmp / "root/btn/folder.bmp");
  fs::create_directories(tmp / "outside/folder");
  WriteText(tmp / "root/btn/Pet/A.bmp", "upper");
  WriteText(tmp / "root/btn/Pet/a.bmp", "lower");
  WriteText(tmp / "root/btn/Pet/B.BMP", "only variant");
  WriteText(tmp / "outside/victim.bmp", "victim");
  WriteText(tmp / "outside/folder/c.bmp", "through a linked folder");
  fs::create_symlink(tmp / "outside/victim.bmp", tmp / "root/btn/Pet/link.bmp");
  fs::create_directory_symlink(tmp / "outside/folder", tmp / "root/btn/linked");
  ASSERT_EQ(::mkfifo((tmp / "root/btn/pipe.bmp").c_str(), 0666), 0);
  files.Confine("d:\\root");
  std::unique_ptr<FileSystem> reader = files.OpenReader();
  ASSERT_NE(reader, nullptr);

  struct Case {
    const char* path;
    SysError code;
    const char* text;
  };
  const Case cases[] = {
      {"d:\\root\\btn\\pet\\a.bmp", SysError::kNone, "lower"},  // as spelled wins
      {"d:\\root\\btn\\pet\\A.bmp", SysError::kNone, "upper"},
      {"d:\\root\\btn\\pet\\b.bmp", SysError::kNone, "only variant"},
      {"d:/ROOT/btn//pet/./b.bmp", SysError::kNone, "only variant"},
      {"d:\\root\\btn\\pet\\missing.bmp", SysError::kFileNotFound, ""},
      {"d:\\root\\btn\\none\\a.bmp", SysError::kPathNotFound, ""},
      {"d:\\root\\btn\\pet\\link.bmp", SysError::kAccessDenied, ""},
      {"d:\\root\\btn\\linked\\c.bmp", SysError::kPathNotFound, ""},
      {"d:\\root\\btn\\folder.bmp", SysError::kAccessDenied, ""},
      {"d:\\root\\btn\\pipe.bmp", SysError::kAccessDenied, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::uint8_t> mine, its;
    const Status here = files.ReadFile(c.path, kAnyLength, mine);
    const Status there = reader->ReadFile(c.path, kAnyLength, its);
    EXPECT_EQ(there.code(), c.code);
    EXPECT_EQ(here.code(), there.code());
    EXPECT_EQ(std::string(its.begin(), its.end()), c.text);
    EXPECT_EQ(its, mine);
  }

  const auto before = Snapshot(tmp.path());
  std::unique_ptr<File> file;
  EXPECT_EQ(reader->CreateFile("d:\\root\\btn\\pet\\new.bmp", false, file).code(),
            SysError::kAccessDenied);
  EXPECT_EQ(reader->CreateDirectory("d:\\root\\btn\\new").code(), SysError::kAccessDenied);
  EXPECT_EQ(reader->DeleteFile("d:\\root\\btn\\pet\\a.bmp").code(), SysError::kAccessDenied);
  EXPECT_EQ(reader->MoveReplace("d:\\root\\btn\\pet\\a.bmp", "d:\\root\\btn\\pet\\b.bmp").code(),
            SysError::kAccessDenied);
  EXPECT_EQ(reader->SetCurrentDirectory("d:\\root\\btn").code(), SysError::kAccessDenied);
  EXPECT_EQ(Snapshot(tmp.path()), before);

  // Its own folders and root: what the file system that made it does later, or its end, is
  // no matter to it.
  std::vector<std::uint8_t> bytes;
  files.Confine("d:\\root\\btn\\linked");
  EXPECT_EQ(reader->ReadFile("d:\\root\\btn\\linked\\c.bmp", kAnyLength, bytes).code(),
            SysError::kPathNotFound);
  std::unique_ptr<FileSystem> kept;
  {
    PosixFileSystem gone({{'d', tmp.path().string()}});
    gone.Confine("d:\\root");
    kept = gone.OpenReader();
  }
  EXPECT_TRUE(Ok(kept->ReadFile("d:\\root\\btn\\pet\\a.bmp", kAnyLength, bytes)));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower");
}

// A log is opened only when a regular file of its own stands at its name (or nothing, and then
// made new): a link at the name (leading anywhere or nowhere) is never followed, whoever made
// it, a file with a second name is not appended to, nor, in a folder where others may make
// files, another user's file; a pipe or a device is never opened.
TEST_F(PosixFileSystemTest, ALogIsNeverOpenedThroughALinkOrAnotherName) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(const fs::path& log)> plant;  // what stands at the log's name
    const char* refusal;  // the start of the reason; nullptr: the log is opened
    bool needsRoot = false;
    const char* folderMode = "0755";
  };
  const fs::path outside = tmp / "outside";
  const auto nobody = [](const fs::path& p) { ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0); };
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, nullptr},
      {"a file of its own", [](const fs::path& log) { WriteText(log, "earlier\n"); }, nullptr},
      {"a link to a private file",
       [&](const fs::path& log) { fs::create_symlink(outside / "private", log); }, "it is a link;"},
      {"a link leading nowhere",
       [&](const fs::path& log) { fs::create_symlink(outside / "none.log", log); },
       "it is a link;"},
      {"a link to a folder",
       [&](const fs::path& log) { fs::create_directory_symlink(outside, log); }, "it is a link;"},
      {"a hard link to a private file",
       [&](const fs::path& log) { fs::create_hard_link(outside / "private", log); },
       "it has 2 names (a hard link to a file elsewhere)"},
      {"a pipe nobody reads",
       [](const fs::path& log) { ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0); },
       "it is not a regular file."},
      {"a folder", [](const fs::path& log) { fs::create_directory(log); },
       "it is not a regular file."},
      {"another user's file in a sticky folder",
       [&](const fs::path& log) {
         WriteText(log, "planted\n");
         nobody(log);
       },
       "it belongs to another user, in a folder others can write;", true, "1777"},
      {"another user's file in a folder anyone may write",
       [&](const fs::path& log) {
         WriteText(log, "planted\n");
         nobody(log);
       },
       "it belongs to another user, in a folder others can write;", true, "0777"},
      {"another user's file in the user's own folder",
       [&](const fs::path& log) {
         WriteText(log, "theirs\n");
         nobody(log);
       },
       nullptr, true, "0755"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;  // only root can give a file to another user
    fs::remove_all(tmp / "logs");
    fs::remove_all(outside);
    fs::create_directories(tmp / "logs");
    fs::create_directories(outside);
    WriteText(outside / "private", "private");
    ASSERT_EQ(::chmod((outside / "private").c_str(), 0600), 0);
    c.plant(tmp / "logs/run.log");
    ASSERT_EQ(::chmod((tmp / "logs").c_str(), std::stoi(c.folderMode, nullptr, 8)), 0);
    const auto before = Snapshot(outside);
    std::unique_ptr<File> log;
    const Status opened = files.OpenForAppend("d:\\logs\\run.log", log);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(Ok(opened));
      EXPECT_TRUE(Ok(log->Write("line\n", 5)));
      EXPECT_TRUE(Ok(log->Close()));
      EXPECT_TRUE(ReadText(tmp / "logs/run.log").ends_with("line\n"));
    } else {
      EXPECT_EQ(opened.code(), SysError::kAccessDenied);
      EXPECT_TRUE(opened.text().starts_with(c.refusal)) << opened.text();
      EXPECT_EQ(log, nullptr);
    }
    EXPECT_EQ(Snapshot(outside), before);
    struct stat st {};
    EXPECT_EQ(::stat((outside / "private").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  // A device is not opened either.
  PosixFileSystem host;
  std::unique_ptr<File> log;
  EXPECT_EQ(host.OpenForAppend("/dev/full", log).text(), kNotARegularFile);
}

// A file made new is made where nothing stands, outside the root too (a report's temporary
// file in a folder others may write in): a link at its name, leading anywhere or nowhere, a
// hard link or a pipe counts as taken, and nothing is opened, written or made through it.
TEST_F(PosixFileSystemTest, AFileMadeNewIsNeverMadeThroughWhatStandsThere) {
  fs::create_directories(tmp / "outside");
  fs::create_directories(tmp / "drop");
  WriteText(tmp / "outside/private", "private");
  fs::create_symlink(tmp / "outside/private", tmp / "drop/link");
  fs::create_symlink(tmp / "outside/none", tmp / "drop/dangling");
  fs::create_hard_link(tmp / "outside/private", tmp / "drop/hard");
  ASSERT_EQ(::mkfifo((tmp / "drop/pipe").c_str(), 0666), 0);
  const auto before = Snapshot(tmp / "outside");
  for (const char* name : {"link", "dangling", "hard", "pipe"}) {
    EXPECT_EQ(CreateError(std::string("d:\\drop\\") + name, true), SysError::kFileExists) << name;
  }
  EXPECT_EQ(Snapshot(tmp / "outside"), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "outside/none")));

  // Moved over its name, it takes the mode of the file it replaces; should a link have come to
  // stand at its own name meanwhile, that mode is not given to what the link leads to.
  ASSERT_EQ(::chmod((tmp / "outside/private").c_str(), 0600), 0);
  WriteText(tmp / "drop/report.json", "old");
  ASSERT_EQ(::chmod((tmp / "drop/report.json").c_str(), 0644), 0);
  EXPECT_TRUE(Ok(files.MoveReplace("d:\\drop\\link", "d:\\drop\\report.json")));
  EXPECT_TRUE(fs::is_symlink(tmp / "drop/report.json"));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "outside/private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadText(tmp / "outside/private"), "private");
}

// A path's identity is where it leads: the same through a link, a folder link or another
// letter case, another for another file; nothing at all is an error.
TEST_F(PosixFileSystemTest, IdentityIsWhereAPathLeads) {
  fs::create_directories(tmp / "root/btn");
  WriteText(tmp / "root/btn/a.bmp", "a");
  WriteText(tmp / "root/btn/b.bmp", "b");
  fs::create_directory_symlink(tmp / "root", tmp / "rootlink");
  fs::create_symlink(tmp / "root/btn/a.bmp", tmp / "alink");
  files.Confine("d:\\root");
  const auto id = [&](const std::string& path) {
    FileId out;
    EXPECT_TRUE(Ok(files.Identify(path, out))) << path;
    return out;
  };
  const FileId a = id("d:\\root\\btn\\a.bmp");
  EXPECT_EQ(id("d:\\rootlink\\btn\\a.bmp"), a);
  EXPECT_EQ(id("d:\\ROOT\\Btn\\A.BMP"), a);
  EXPECT_EQ(id("d:\\alink"), a);
  EXPECT_NE(id("d:\\root\\btn\\b.bmp"), a);
  EXPECT_EQ(id("d:\\rootlink\\btn"), id("d:\\root\\btn"));
  EXPECT_NE(id("d:\\root"), id("d:\\root\\btn"));
  FileId none;
  EXPECT_FALSE(files.Identify("d:\\root\\btn\\missing.bmp", none).ok());
}

// The POSIX file system flushes files closed since they were written through an open file of
// the same file system: one that lies on the same file system as the keeper may be closed, the
// keeper itself and a file of another kind may not.
TEST_F(PosixFileSystemTest, FlushesClosedFilesThroughAnOpenOne) {
  std::unique_ptr<File> keeper, other, closed;
  ASSERT_TRUE(files.CreateFile("d:\\k.bin", true, keeper).ok());
  ASSERT_TRUE(files.CreateFile("d:\\o.bin", true, other).ok());
  ASSERT_TRUE(files.CreateFile("d:\\c.bin", true, closed).ok());
  for (File* file : {keeper.get(), other.get(), closed.get()})
    ASSERT_TRUE(file->Write("bytes", 5).ok());
  EXPECT_TRUE(closed->FlushableClosedWith(*keeper));
  EXPECT_TRUE(other->FlushableClosedWith(*keeper));
  EXPECT_FALSE(keeper->FlushableClosedWith(*keeper));
  FaultFileSystem faults(files);
  std::unique_ptr<File> wrapped;
  ASSERT_TRUE(faults.CreateFile("d:\\w.bin", true, wrapped).ok());
  EXPECT_FALSE(closed->FlushableClosedWith(*wrapped));
  ASSERT_TRUE(closed->Close().ok());
  EXPECT_TRUE(closed->FlushableClosedWith(*keeper));  // the device was asked while open
  std::vector<File*> batch = {keeper.get(), other.get(), nullptr};
  std::vector<Status> results(batch.size(), files.Error(SysError::kWriteFault));
  files.FlushTogether(batch, results);
  for (const Status& result : results) EXPECT_TRUE(result.ok()) << result.text();
}

}  // namespace
}  // namespace platform
