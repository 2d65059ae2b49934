// The file sink: replacements landed in batches and told in plan order, files closed on other
// threads within what the file system lets the run keep open, failed closes and writes found
// later, a stop, and a file waiting for a restart kept in step by later runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "export/PictureFile.h"
#include "export/PictureSinks.h"
#include "forms/Forms.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/testing/FaultFileSystem.h"
#include "tests/SinkDriver.h"
#include "tests/TestPictures.h"

namespace varnel {
namespace {

using sink_driving::SinkDriver;
using sink_driving::SinkOutcome;
using testing_pictures::Bytes;
using testing_pictures::Graphic;
using testing_pictures::MakeJpeg;
using testing_pictures::ReadHostFile;
using testing_pictures::ScratchFolder;
using testing_pictures::WriteHostFile;
using Op = platform::FaultFileSystem::Op;

PlannedWrite WriteTo(const std::string& path) {
  PlannedWrite write;
  write.sheet = "tbotoes";
  write.path = path;
  return write;
}

// A file system whose first file's close waits until `laterFiles` more files have been
// created after it, and notes whether they were (rather than the wide margin running out).
class HeldFirstClose : public platform::FileSystemWrapper {
 public:
  HeldFirstClose(platform::FileSystem& target, int laterFiles)
      : FileSystemWrapper(target), laterFiles_(laterFiles) {}
  platform::Status CreateFile(const std::string& path, bool mustBeNew,
                              std::unique_ptr<platform::File>& file) override {
    std::unique_ptr<platform::File> inner;
    platform::Status created = target().CreateFile(path, mustBeNew, inner);
    if (!created.ok()) return created;
    int number = 0;
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      number = ++created_;
    }
    changed_.notify_all();
    if (number == 1)
      file = std::make_unique<Held>(*this, std::move(inner));
    else
      file = std::move(inner);
    return created;
  }
  bool released = false;

 private:
  class Held : public platform::File {
   public:
    Held(HeldFirstClose& fs, std::unique_ptr<platform::File> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    platform::Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
      return inner_->WriteParts(parts);
    }
    platform::Status Flush() override { return inner_->Flush(); }
    platform::Status Close() override {
      std::unique_lock<std::mutex> hold(fs_.mutex_);
      fs_.released = fs_.changed_.wait_for(hold, std::chrono::seconds(60),
                                           [this] { return fs_.created_ > fs_.laterFiles_; });
      return inner_->Close();
    }

   private:
    HeldFirstClose& fs_;
    std::unique_ptr<platform::File> inner_;
  };

  const int laterFiles_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int created_ = 0;
};

// The file sink closes the files it made while it writes the next ones: the first file's close
// goes on only once 20 more files were made, which a close on the writing thread would never
// see.
TEST(FileSink, ClosesFilesWhileTheNextAreWritten) {
  ScratchFolder folder;
  platform::PosixFileSystem posix;
  HeldFirstClose held(posix, 20);
  const Bytes jpeg = MakeJpeg(16, 8);
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back(std::to_string(100 + i) + ".jpg");
  {
    FileSink sink(held);
    for (const std::string& name : names)
      EXPECT_EQ(sink.Write(WriteTo(folder.Windows() + "/" + name), Graphic(jpeg)),
                WriteOutcome::kWritten);
    EXPECT_TRUE(sink.Settle(/*wait=*/true).empty());
  }
  EXPECT_TRUE(held.released);
  EXPECT_EQ(folder.Names(), names);
  EXPECT_EQ(ReadHostFile(folder.Host() / names.front()), jpeg);
}

// A file system that lets its callers keep only a few files open (as under ulimit -n) and counts
// the files open at once; each close takes a millisecond, as an antivirus would make it.
class FewFilesOpen : public platform::FileSystemWrapper {
 public:
  FewFilesOpen(platform::FileSystem& target, std::size_t allowed)
      : FileSystemWrapper(target), allowed_(allowed) {}
  std::size_t FilesToKeepOpen() override { return allowed_; }
  platform::Status CreateFile(const std::string& path, bool mustBeNew,
                              std::unique_ptr<platform::File>& file) override {
    std::unique_ptr<platform::File> inner;
    platform::Status created = target().CreateFile(path, mustBeNew, inner);
    if (!created.ok()) return created;
    const std::lock_guard<std::mutex> hold(mutex_);
    mostOpen = std::max(mostOpen, ++open_);
    file = std::make_unique<Counted>(*this, std::move(inner));
    return created;
  }
  // Flushes the files within, as the file system it wraps flushes them together.
  void FlushTogether(std::span<platform::File* const> files,
                     std::span<platform::Status> results) override {
    ++flushesTogether;
    std::vector<platform::File*> inner;
    for (platform::File* file : files)
      inner.push_back(file != nullptr ? static_cast<Counted*>(file)->Inner() : nullptr);
    target().FlushTogether(inner, results);
  }
  std::size_t mostOpen = 0;
  int flushesTogether = 0;

 private:
  class Counted : public platform::File {
   public:
    Counted(FewFilesOpen& fs, std::unique_ptr<platform::File> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    ~Counted() override { (void)Close(); }
    platform::Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
      return inner_->WriteParts(parts);
    }
    platform::Status Flush() override { return inner_->Flush(); }
    bool FlushableClosedWith(const platform::File& keeper) const override {
      return inner_->FlushableClosedWith(*static_cast<const Counted&>(keeper).inner_);
    }
    platform::File* Inner() { return inner_.get(); }
    platform::Status Close() override {
      if (closed_) return platform::Status();
      closed_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      platform::Status status = inner_->Close();
      const std::lock_guard<std::mutex> hold(fs_.mutex_);
      --fs_.open_;
      return status;
    }

   private:
    FewFilesOpen& fs_;
    std::unique_ptr<platform::File> inner_;
    bool closed_ = false;
  };
  const std::size_t allowed_;
  std::mutex mutex_;
  std::size_t open_ = 0;
};

// The files the sink hands to be closed stay within what the file system lets it keep open, so
// that a run with few descriptors (ulimit -n 64) never runs out of them: at most that many
// being closed, and the one being written.
TEST(FileSink, KeepsNoMoreFilesOpenThanTheFileSystemAllows) {
  ScratchFolder folder;
  platform::PosixFileSystem posix;
  const Bytes jpeg = MakeJpeg(16, 8);
  for (const std::size_t allowed : {std::size_t{1}, std::size_t{3}, std::size_t{12}}) {
    SCOPED_TRACE(allowed);
    FewFilesOpen few(posix, allowed);
    {
      FileSink sink(few);
      for (int i = 0; i < 60; ++i)
        EXPECT_EQ(sink.Write(WriteTo(folder.Windows() + "/" + std::to_string(allowed) + "-" +
                                     std::to_string(i) + ".jpg"),
                             Graphic(jpeg)),
                  WriteOutcome::kWritten);
      EXPECT_TRUE(sink.Settle(/*wait=*/true).empty());
    }
    EXPECT_LE(few.mostOpen, allowed + 1);
    EXPECT_GE(few.mostOpen, 1u);
  }
  EXPECT_EQ(folder.Names().size(), 180u);
}

// On Linux a batch of replacements is flushed through its first file (syncfs), so the others
// are closed once written: a batch far larger than the files the run may keep open is flushed
// once, every file then replaced and no temporary file left.
TEST(FileSink, ABatchOnLinuxKeepsOnlyItsFirstFileOpen) {
  ScratchFolder folder;
  const Bytes before = MakeJpeg(4, 4), after = MakeJpeg(16, 8);
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i)
    WriteHostFile(folder.Host() / (std::to_string(i) + ".jpg"), before);
  platform::PosixFileSystem posix;
  constexpr std::size_t kAllowed = 4;
  FewFilesOpen few(posix, kAllowed);
  {
    FileSink sink(few);
    SinkDriver driver(sink);
    for (int i = 0; i < kFiles; ++i)
      EXPECT_TRUE(driver.Write(WriteTo(folder.Windows() + "/" + std::to_string(i) + ".jpg"),
                               Graphic(after)));
    driver.Settle();
    ASSERT_EQ(driver.outcomes.size(), static_cast<std::size_t>(kFiles));
    for (const SinkOutcome& outcome : driver.outcomes) {
      EXPECT_FALSE(outcome.Failed()) << outcome.path << ": " << outcome.error;
      EXPECT_EQ(outcome.outcome, WriteOutcome::kWritten);
    }
  }
  EXPECT_EQ(few.flushesTogether, 1);
  EXPECT_LE(few.mostOpen, kAllowed + 1);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(ReadHostFile(folder.Host() / (std::to_string(i) + ".jpg")), after) << i;
  for (const std::string& name : folder.Names()) EXPECT_FALSE(IsTemporaryName(name)) << name;
}

// A close that fails is found after the write returned: the file made new is deleted, and the
// failure names its write. A replacement is closed before its move, so its failed close is the
// write's own error (given once its batch lands), the previous file stays, and the run stops
// there: the file after it is not written. A path written again while its first file is still
// being closed waits for that close, so a late failure never deletes the new file.
TEST(FileSink, AFailedCloseRemovesTheNewFileLater) {
  struct Case {
    const char* name;
    std::vector<std::string> existing;  // files there before
    std::vector<std::string> writes;
    int failingFile;  // the how-manieth file created fails to close
    std::vector<std::string> failedLater;
    bool writeFails;  // the failing write fails itself (a late close is no failure of the write)
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"new file", {}, {"a.jpg", "b.jpg", "c.jpg"}, 2, {"b.jpg"}, false, {"a.jpg", "c.jpg"}},
      {"first of several", {}, {"a.jpg", "b.jpg"}, 1, {"a.jpg"}, false, {"b.jpg"}},
      {"written again meanwhile",
       {},
       {"a.jpg", "A.JPG", "b.jpg"},
       1,
       {"a.jpg"},
       false,
       {"A.JPG", "b.jpg"}},
      {"replacement", {"a.jpg"}, {"a.jpg", "b.jpg"}, 1, {}, true, {"a.jpg"}},
  };
  const Bytes jpeg = MakeJpeg(16, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    for (const std::string& name : c.existing) WriteHostFile(folder.Host() / name, Bytes{1, 2});
    platform::PosixFileSystem posix;
    platform::FaultFileSystem fs(posix);
    fs.FailCloseOfFile(c.failingFile, platform::SysError::kBadNetPath);
    FileSink sink(fs);
    SinkDriver driver(sink);
    for (const std::string& name : c.writes)
      if (!driver.Write(WriteTo(folder.Windows() + "/" + name), Graphic(jpeg))) break;
    driver.Settle();
    EXPECT_EQ(driver.AnyFailed(), c.writeFails);
    for (const SinkOutcome& outcome : driver.outcomes)
      if (outcome.Failed()) {
        EXPECT_EQ(outcome.error, "Stream write error");
      }
    std::vector<std::string> failed;
    for (const FailedClose& late : driver.failedCloses) {
      failed.push_back(late.write.path.substr(folder.Windows().size() + 1));
      EXPECT_EQ(late.why.code(), platform::SysError::kBadNetPath);
      EXPECT_TRUE(late.removed.ok());
    }
    EXPECT_EQ(failed, c.failedLater);
    EXPECT_EQ(folder.Names(), c.left);
    for (const std::string& name : c.left) {
      if (c.existing.empty()) {
        EXPECT_EQ(ReadHostFile(folder.Host() / name), jpeg) << name;
      }
    }
  }
}

// Replacements in one batch, one of them failing at its write, its flush or its move: the
// files before it are in place and told in order, the failing one keeps its previous file, and
// what comes after it is written only when the run keeps going; no temporary file is left. The
// batch is flushed together, once.
TEST(FileSink, AFailureInABatchStopsWhereAFileStops) {
  struct Case {
    const char* name;
    Op op;
    int nth;  // the how-manieth call of `op` fails
    bool keepGoing;
    std::vector<std::string> outcomes;  // per write told: "new", "old" (failed), in order
  };
  // Five files standing, then one made new. The third replacement fails.
  const Case cases[] = {
      {"write", Op::kWrite, 3, false, {"new", "new", "old"}},
      {"flush", Op::kFlush, 3, false, {"new", "new", "old"}},
      {"move", Op::kMoveReplace, 3, false, {"new", "new", "old"}},
      {"whole flush", Op::kFlushTogether, 1, false, {"old"}},
      {"flush, going on", Op::kFlush, 3, true, {"new", "new", "old", "new", "new", "new"}},
      {"move, going on", Op::kMoveReplace, 3, true, {"new", "new", "old", "new", "new", "new"}},
  };
  const Bytes before = MakeJpeg(4, 4), after = MakeJpeg(8, 8);
  const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
      WriteHostFile(folder.Host() / names[i], before);
    platform::PosixFileSystem posix;
    platform::FaultFileSystem faults(posix);
    faults.FailNth(c.op, c.nth, platform::SysError::kWriteFault);
    FileSink sink(faults, false, nullptr, c.keepGoing);
    SinkDriver driver(sink);
    for (const std::string& name : names)
      if (!driver.Write(WriteTo(folder.Windows() + "/" + name), Graphic(after)) && !c.keepGoing)
        break;
    driver.Settle();
    std::vector<std::string> told;
    for (std::size_t i = 0; i < driver.outcomes.size(); ++i) {
      const SinkOutcome& outcome = driver.outcomes[i];
      EXPECT_EQ(outcome.path, folder.Windows() + "/" + names[i]);
      told.push_back(outcome.Failed() ? "old" : "new");
    }
    EXPECT_EQ(told, c.outcomes);
    // On the disk: what was told, the files never reached as before (or missing).
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::filesystem::path host = folder.Host() / names[i];
      if (i < told.size())
        EXPECT_EQ(ReadHostFile(host), told[i] == "new" ? after : before) << names[i];
      else if (i + 1 < names.size())
        EXPECT_EQ(ReadHostFile(host), before) << names[i];
      else
        EXPECT_FALSE(std::filesystem::exists(host)) << names[i];
    }
    for (const std::string& name : folder.Names()) EXPECT_FALSE(IsTemporaryName(name)) << name;
    if (c.op != Op::kFlushTogether) {
      EXPECT_EQ(faults.Calls(Op::kFlushTogether), 1);
    }
  }
}

// A stop takes the gate between two writes: the replacements waiting for their batch's flush
// are given up (their temporary files deleted, their previous files kept) and have no outcome;
// a file a repair found right meanwhile is in place and keeps its outcome.
TEST(FileSink, AStopGivesUpTheFilesNotYetInPlace) {
  ScratchFolder folder;
  const Bytes before = MakeJpeg(4, 4), after = MakeJpeg(8, 8);
  WriteHostFile(folder.Host() / "a.jpg", before);
  WriteHostFile(folder.Host() / "b.jpg", after);  // right already
  WriteHostFile(folder.Host() / "c.jpg", before);
  platform::PosixFileSystem posix;
  FileSink sink(posix, /*repair=*/true);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    EXPECT_EQ(sink.Write(WriteTo(folder.Windows() + "/" + name), Graphic(after)),
              WriteOutcome::kPending);
  sink.Abandon();
  const std::vector<LandedWrite> landed = sink.Landed();
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].write.path, folder.Windows() + "/b.jpg");
  EXPECT_EQ(landed[0].outcome, WriteOutcome::kAlreadyRight);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(ReadHostFile(folder.Host() / "a.jpg"), before);
  EXPECT_EQ(ReadHostFile(folder.Host() / "c.jpg"), before);
  EXPECT_TRUE(sink.Settle(true).empty());
  EXPECT_TRUE(sink.Landed().empty());
}

// A rerun before the restart (a repair) that finds the file still held puts its bytes into the
// file already waiting for it and asks for no second replacement; one that finds the file free
// writes it and gives the waiting file the same bytes, so the restart cannot bring back older
// ones.
TEST(FileSink, AFileWaitingForARestartIsKeptInStepByLaterRuns) {
  ScratchFolder folder;
  platform::PosixFileSystem posix;
  platform::FaultFileSystem fs(posix);
  fs.AllowReplaceAtRestart(true);
  const std::string path = folder.Windows() + "\\cliente1.bmp";
  const std::string restartName = RestartPathOf(path).substr(folder.Windows().size() + 1);
  const Bytes previous = MakeJpeg(4, 4), first = MakeJpeg(8, 8), second = MakeJpeg(8, 8, 3);
  WriteHostFile(folder.Host() / "cliente1.bmp", previous);
  fs.Hold(path);
  const auto run = [&](const Bytes& picture, bool repair) {
    FilesInUse inUse({FilesInUse::Wait(1)}, FilesInUse::Wait(10), true, [](FilesInUse::Wait) {});
    FileSink sink(fs, repair, &inUse);
    const forms::TGraphic graphic = Graphic(picture);
    SinkDriver driver(sink);
    driver.Write({"tbotoes", "criartabelasgerais", "PairExport", "cliente", "Picture1", path,
                  graphic.FileSize()},
                 graphic);
    driver.Settle();
    EXPECT_EQ(driver.outcomes.size(), 1u);
    return driver.outcomes.empty() ? WriteOutcome::kPending : driver.outcomes.front().outcome;
  };
  EXPECT_EQ(run(first, false), WriteOutcome::kAtRestart);
  EXPECT_EQ(ReadHostFile(folder.Host() / restartName), first);
  // Still held: the waiting file takes the new bytes; the same entry stands.
  EXPECT_EQ(run(second, true), WriteOutcome::kAtRestart);
  EXPECT_EQ(ReadHostFile(folder.Host() / restartName), second);
  EXPECT_EQ(ReadHostFile(folder.Host() / "cliente1.bmp"), previous);
  ASSERT_EQ(fs.PendingAtRestart().size(), 1u);
  // Let go: written in place, and the waiting file given the same bytes.
  fs.Release(path);
  EXPECT_EQ(run(first, true), WriteOutcome::kWritten);
  EXPECT_EQ(ReadHostFile(folder.Host() / "cliente1.bmp"), first);
  EXPECT_EQ(ReadHostFile(folder.Host() / restartName), first);
  // A repair finding the file right still gives the waiting file its bytes.
  WriteHostFile(folder.Host() / restartName, previous);
  EXPECT_EQ(run(first, true), WriteOutcome::kAlreadyRight);
  EXPECT_EQ(ReadHostFile(folder.Host() / restartName), first);
  fs.Restart();
  EXPECT_EQ(ReadHostFile(folder.Host() / "cliente1.bmp"), first);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cliente1.bmp"});
}

}  // namespace
}  // namespace varnel
