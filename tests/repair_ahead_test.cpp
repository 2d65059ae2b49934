// A repair whose files are read and compared ahead of the writer, through a reader of the file
// system's own, against the same repair without a reader, where the writer reads each file at
// its write: the same outcomes, the same changes to the tree in the same order, the same tree.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export/PictureSinks.h"
#include "platform/ReadOnlyFileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/testing/FaultFileSystem.h"
#include "store/PictureStore.h"
#include "tests/SinkDriver.h"
#include "tests/TempDir.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using platform::FileSystem;
using platform::Status;
using platform::SysError;
using sink_driving::SinkDriver;
using sink_driving::SinkOutcome;
using testing_pictures::Bytes;
using testing_pictures::MakeBitmap;
using testing_pictures::PackText;
using testing_pictures::ReadHostFile;
using testing_pictures::WholeFile;
using testing_pictures::WriteHostFile;

// What the test sees of a reader's reads, and how it steers them: reads of some paths fail, and
// a held reader waits before its first read until the test lets it go.
struct Watch {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> read;
  std::map<std::string, SysError> failing;
  bool held = false;

  // Waits until the reader has read `count` paths; false after a minute.
  bool WaitForReads(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return read.size() >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }
};

class WatchedReader : public platform::ReadOnlyFileSystem {
 public:
  WatchedReader(std::unique_ptr<FileSystem> inner, Watch& watch)
      : ReadOnlyFileSystem(*inner), inner_(std::move(inner)), watch_(watch) {}
  Status ReadFile(const std::string& path, std::uint64_t limit,
                  std::vector<std::uint8_t>& bytes) override {
    std::optional<SysError> failure;
    {
      std::unique_lock lock(watch_.mutex);
      watch_.changed.wait_for(lock, std::chrono::seconds(60), [&] { return !watch_.held; });
      if (auto it = watch_.failing.find(path); it != watch_.failing.end()) failure = it->second;
    }
    Status status = failure ? Error(*failure) : ReadOnlyFileSystem::ReadFile(path, limit, bytes);
    if (failure) bytes.clear();
    std::lock_guard lock(watch_.mutex);
    watch_.read.push_back(path);
    watch_.changed.notify_all();
    return status;
  }

 private:
  std::unique_ptr<FileSystem> inner_;
  Watch& watch_;
};

// Journals the changes like FaultFileSystem, and offers the watched reader of its target.
class AheadFiles : public platform::FaultFileSystem {
 public:
  AheadFiles(FileSystem& target, Watch& watch) : FaultFileSystem(target), watch_(watch) {}
  std::unique_ptr<FileSystem> OpenReader() override {
    std::unique_ptr<FileSystem> inner = target().OpenReader();
    if (!inner) return nullptr;
    return std::make_unique<WatchedReader>(std::move(inner), watch_);
  }

 private:
  Watch& watch_;
};

enum class Outcome { kWritten, kAlreadyRight, kFailed };

struct Write {
  std::string picture;  // A, B, C or Logo
  std::string path;
};

// A tree under d:\vexon7 on a folder of its own, with a repair sink over it: with a reader
// (`ahead`) or without.
struct Side {
  Side(const fs::path& folder, bool ahead)
      : host(folder),
        posix({{'d', folder.string()}}),
        journaled(ahead ? std::unique_ptr<platform::FaultFileSystem>(new AheadFiles(posix, watch))
                        : std::make_unique<platform::FaultFileSystem>(posix)) {
    fs::create_directories(folder / "vexon7/btn/pet");
    fs::create_directories(folder / "vexon7/btn/red");
    fs::create_directories(folder / "vexon7/btn/gold");
    posix.Confine("d:\\vexon7");
    sink.emplace(*journaled, true);
  }
  fs::path Host(const std::string& below) const { return host / "vexon7" / below; }
  // The changes made to the tree, the temporary files' numbers left out.
  std::vector<std::string> Changes() const {
    static const std::regex temporary("~instalador-[0-9]+\\.tmp");
    std::vector<std::string> changes;
    for (const std::string& line : journaled->Journal())
      changes.push_back(std::regex_replace(line, temporary, "~tmp"));
    return changes;
  }

  fs::path host;
  Watch watch;
  platform::PosixFileSystem posix;
  std::unique_ptr<platform::FaultFileSystem> journaled;
  std::optional<FileSink> sink;
};

class RepairAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = PackText(R"(object Sheet: TSheet
  object A: TImage
    Picture = bitmap 64x64 24
  end
  object B: TImage
    Picture = bitmap 32x16 24
  end
  object C: TImage
    Picture = bitmap 64x64 8
  end
  object Logo: TImage
    Picture = jpeg 40x30
  end
end
)",
                      {{"A.Picture", MakeBitmap(64, 64, 24, 0, 1)},
                       {"B.Picture", MakeBitmap(32, 16, 24, 0, 2)},
                       {"C.Picture", MakeBitmap(64, 64, 8, 256, 3)}});
    loaded_.emplace(PictureStore::Load(store_, "TSHEET"));
    for (const char* name : {"A", "B", "C", "Logo"})
      graphics_[name] = loaded_->FindPicture(name, "Picture")->graphic;
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(graphics_[name].Packed()) << name;
    ASSERT_FALSE(graphics_["Logo"].Packed());
  }

  Bytes File(const std::string& picture) { return WholeFile(graphics_.at(picture)); }

  std::vector<ComingWrite> Coming(const std::vector<Write>& writes) {
    std::vector<ComingWrite> coming;
    for (const Write& write : writes) coming.push_back({graphics_.at(write.picture), write.path});
    return coming;
  }

  // Announces the writes, lets `beforeWrites` act (the reader reads meanwhile), then makes
  // them in order; a write that fails ends the routine, as in a run.
  std::vector<Outcome> Repair(Side& side, const std::vector<Write>& writes,
                              const std::function<void()>& beforeWrites = {}) {
    std::vector<Outcome> outcomes;
    side.sink->Coming(Coming(writes));
    if (beforeWrites) beforeWrites();
    SinkDriver driver(*side.sink);
    for (const Write& write : writes) {
      const forms::TGraphic& graphic = graphics_.at(write.picture);
      const PlannedWrite planned{"tsheet",  "routine",  "DirectSave",      write.picture,
                                 "Picture", write.path, graphic.FileSize()};
      if (!driver.Write(planned, graphic)) break;
    }
    side.sink->Coming({});
    driver.Settle();
    EXPECT_TRUE(driver.failedCloses.empty());
    for (const SinkOutcome& outcome : driver.outcomes)
      outcomes.push_back(outcome.Failed()                            ? Outcome::kFailed
                         : outcome.outcome == WriteOutcome::kWritten ? Outcome::kWritten
                                                                     : Outcome::kAlreadyRight);
    return outcomes;
  }

  Bytes store_;
  std::optional<PictureStore> loaded_;
  std::map<std::string, forms::TGraphic> graphics_;
  testing_support::TempDir tmp_;
};

// Files right, different, short, far too long (a sparse tail of 100 GiB, which is not read),
// missing, a link or a folder in a file's place, and paths written twice: once over a file read as
// wrong that the run then made right, once over a file read as right that the run then changed.
// With every file read ahead before the first write, the repair does exactly what the repair
// without a reader does.
TEST_F(RepairAheadTest, VerdictsReadAheadGiveTheSameRepair) {
  const std::vector<Write> writes = {
      {"A", "d:\\vexon7\\btn\\pet\\a1.bmp"},   // right
      {"B", "d:\\vexon7\\btn\\pet\\b1.bmp"},   // other bytes
      {"Logo", "d:\\vexon7\\btn\\logo.jpg"},   // right, not packed
      {"C", "d:\\vexon7\\btn\\pet\\c1.bmp"},   // missing
      {"A", "d:\\vexon7\\btn\\red\\a1.bmp"},   // cut short
      {"B", "d:\\vexon7\\btn\\red\\b1.bmp"},   // a link to a file with the right bytes
      {"A", "d:/VEXON7/btn/Red/A1.BMP"},       // written just before: right now
      {"A", "d:\\vexon7\\btn\\gold\\x.bmp"},   // B's bytes
      {"B", "d:\\vexon7\\btn\\gold\\x.bmp"},   // right when read, not after the write before
      {"C", "d:\\vexon7\\btn\\gold\\c1.bmp"},  // the right bytes, then 100 GiB (sparse)
      {"C", "d:\\vexon7\\btn\\red\\c1.bmp"},   // a folder: the write fails
  };
  const std::vector<Outcome> expected = {
      Outcome::kAlreadyRight, Outcome::kWritten, Outcome::kAlreadyRight, Outcome::kWritten,
      Outcome::kWritten,      Outcome::kWritten, Outcome::kAlreadyRight, Outcome::kWritten,
      Outcome::kWritten,      Outcome::kWritten, Outcome::kFailed};

  std::map<bool, std::vector<std::string>> changes;
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read at the write");
    const fs::path folder = tmp_ / (ahead ? "ahead" : "plain");
    Side side(folder, ahead);
    WriteHostFile(side.Host("btn/pet/a1.bmp"), File("A"));
    Bytes other = File("B");
    other[other.size() / 2] ^= 0x40;
    WriteHostFile(side.Host("btn/pet/b1.bmp"), other);
    WriteHostFile(side.Host("btn/logo.jpg"), File("Logo"));
    Bytes shortA = File("A");
    shortA.resize(shortA.size() - 3);
    WriteHostFile(side.Host("btn/red/a1.bmp"), shortA);
    fs::create_directories(folder / "outside");
    WriteHostFile(folder / "outside/b1.bmp", File("B"));
    fs::create_symlink(folder / "outside/b1.bmp", side.Host("btn/red/b1.bmp"));
    WriteHostFile(side.Host("btn/gold/x.bmp"), File("B"));
    WriteHostFile(side.Host("btn/gold/c1.bmp"), File("C"));
    fs::resize_file(side.Host("btn/gold/c1.bmp"), File("C").size() + (std::uintmax_t{100} << 30));
    fs::create_directories(side.Host("btn/red/c1.bmp"));

    const std::vector<Outcome> outcomes = Repair(side, writes, [&] {
      if (ahead) {
        EXPECT_TRUE(side.watch.WaitForReads(writes.size()));
      }
    });
    EXPECT_EQ(outcomes, expected);
    if (ahead) {
      // Every verdict came from the reader, read before anything was written.
      std::lock_guard lock(side.watch.mutex);
      EXPECT_EQ(side.watch.read.size(), writes.size());
    }
    EXPECT_EQ(ReadHostFile(side.Host("btn/pet/a1.bmp")), File("A"));
    EXPECT_EQ(ReadHostFile(side.Host("btn/pet/b1.bmp")), File("B"));
    EXPECT_EQ(ReadHostFile(side.Host("btn/pet/c1.bmp")), File("C"));
    EXPECT_EQ(ReadHostFile(side.Host("btn/red/a1.bmp")), File("A"));
    EXPECT_FALSE(fs::is_symlink(side.Host("btn/red/b1.bmp")));
    EXPECT_EQ(ReadHostFile(side.Host("btn/red/b1.bmp")), File("B"));
    EXPECT_EQ(ReadHostFile(folder / "outside/b1.bmp"), File("B"));
    EXPECT_EQ(ReadHostFile(side.Host("btn/gold/x.bmp")), File("B"));
    EXPECT_EQ(ReadHostFile(side.Host("btn/gold/c1.bmp")), File("C"));
    changes[ahead] = side.Changes();
  }
  EXPECT_EQ(changes[true], changes[false]);
  EXPECT_FALSE(changes[true].empty());
}

// What stands at a path is read when the file is prepared, not when the writes were learnt:
// files changed, removed, or replaced by a link (to a file with the right bytes, outside the
// tree) after the writes were announced and before they were read are written again; the file
// left alone is not.
TEST_F(RepairAheadTest, TreeChangedAfterTheWritesWereLearnt) {
  const std::vector<Write> writes = {
      {"A", "d:\\vexon7\\btn\\pet\\a1.bmp"},
      {"B", "d:\\vexon7\\btn\\pet\\b1.bmp"},
      {"C", "d:\\vexon7\\btn\\pet\\c1.bmp"},
      {"Logo", "d:\\vexon7\\btn\\pet\\logo.jpg"},
  };
  Side side(tmp_ / "side", true);
  for (const auto& [name, file] : std::map<std::string, std::string>{
           {"A", "a1.bmp"}, {"B", "b1.bmp"}, {"C", "c1.bmp"}, {"Logo", "logo.jpg"}})
    WriteHostFile(side.Host("btn/pet/" + file), File(name));
  fs::create_directories(tmp_ / "outside");
  WriteHostFile(tmp_ / "outside/c1.bmp", File("C"));
  side.watch.held = true;

  const std::vector<Outcome> outcomes = Repair(side, writes, [&] {
    Bytes changed = File("A");
    changed[60] ^= 1;
    WriteHostFile(side.Host("btn/pet/a1.bmp"), changed);
    fs::remove(side.Host("btn/pet/b1.bmp"));
    fs::remove(side.Host("btn/pet/c1.bmp"));
    fs::create_symlink(tmp_ / "outside/c1.bmp", side.Host("btn/pet/c1.bmp"));
    side.watch.Release();
    EXPECT_TRUE(side.watch.WaitForReads(writes.size()));
  });
  EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::kWritten, Outcome::kWritten, Outcome::kWritten,
                                            Outcome::kAlreadyRight}));
  for (const auto& [name, file] : std::map<std::string, std::string>{
           {"A", "a1.bmp"}, {"B", "b1.bmp"}, {"C", "c1.bmp"}, {"Logo", "logo.jpg"}})
    EXPECT_EQ(ReadHostFile(side.Host("btn/pet/" + file)), File(name)) << file;
  EXPECT_FALSE(fs::is_symlink(side.Host("btn/pet/c1.bmp")));
  EXPECT_EQ(ReadHostFile(tmp_ / "outside/c1.bmp"), File("C"));
}

// A read that fails ahead (not for want of a file) decides nothing: the writer reads the file
// itself, so a right file whose read ahead failed is left alone, and a different one written.
TEST_F(RepairAheadTest, ReadFailureAheadIsReadAgainByTheWriter) {
  const std::vector<Write> writes = {
      {"A", "d:\\vexon7\\btn\\pet\\a1.bmp"},
      {"B", "d:\\vexon7\\btn\\pet\\b1.bmp"},
      {"C", "d:\\vexon7\\btn\\pet\\c1.bmp"},
  };
  Side side(tmp_ / "side", true);
  WriteHostFile(side.Host("btn/pet/a1.bmp"), File("A"));
  WriteHostFile(side.Host("btn/pet/b1.bmp"), File("A"));
  WriteHostFile(side.Host("btn/pet/c1.bmp"), File("C"));
  side.watch.failing = {{writes[0].path, SysError::kReadFault},
                        {writes[1].path, SysError::kAccessDenied}};

  const std::vector<Outcome> outcomes =
      Repair(side, writes, [&] { EXPECT_TRUE(side.watch.WaitForReads(writes.size())); });
  EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::kAlreadyRight, Outcome::kWritten,
                                            Outcome::kAlreadyRight}));
  EXPECT_EQ(ReadHostFile(side.Host("btn/pet/b1.bmp")), File("B"));
  for (const std::string& change : side.Changes())
    EXPECT_EQ(change.find("a1.bmp"), std::string::npos) << change;
}

}  // namespace
}  // namespace varnel
