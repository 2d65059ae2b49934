// A stop signal ends an installation between two files, never in the middle of one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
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

// A stop waits for the picture in hand: each is written holding the gate, which a failed write
// gives back too; only the pictures written are counted.
TEST(StopGate, EachPictureIsWrittenHoldingTheGate) {
  Mutex gate;
  struct Probe : PictureSink {
    Mutex& gate;
    explicit Probe(Mutex& g) : gate(g) {}
    std::vector<bool> held;  // for each write: another thread found the gate taken
    WriteOutcome Write(const PlannedWrite&, const forms::TGraphic&) override {
      held.push_back(!std::async(std::launch::async, [this] {
                        const bool got = gate.TryLock();
                        if (got) gate.Unlock();
                        return got;
                      }).get());
      if (held.size() == 2) throw std::runtime_error("disk full");
      return WriteOutcome::kWritten;
    }
  } probe(gate);
  GatedSink sink(gate, probe);
  const forms::TGraphic graphic{};
  sink.Write(PlannedWrite{}, graphic);
  EXPECT_THROW(sink.Write(PlannedWrite{}, graphic), std::runtime_error);
  sink.Write(PlannedWrite{}, graphic);
  EXPECT_EQ(probe.held, (std::vector<bool>{true, true, true}));
  {
    const MutexLock hold(sink.Gate());
    EXPECT_EQ(sink.Written(), 2u);
  }
  const bool free = gate.TryLock();
  EXPECT_TRUE(free);
  if (free) gate.Unlock();
}

// A stop lets the file in hand finish, and counts it: the sheet tells of a write only after the
// sink returns, so the stop, taking the gate the moment the write ends, may come first. Told
// already, it is not counted twice.
TEST(StopGate, AStopCountsTheFileItLetFinish) {
  struct Case {
    WriteOutcome outcome;
    bool toldBeforeTheStop;
    const char* counts;  // in the summary line
    const char* stopLine;
  };
  const Case cases[] = {
      {WriteOutcome::kWritten, false, " 1 written, 0 already right, 0 failed, ",
       "stopped by signal 15 after 1 file\n"},
      {WriteOutcome::kAlreadyRight, false, " 0 written, 1 already right, 0 failed, ",
       "stopped by signal 15 after 0 files\n"},
      {WriteOutcome::kWritten, true, " 1 written, 0 already right, 0 failed, ",
       "stopped by signal 15 after 1 file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "already right " << (c.outcome == WriteOutcome::kAlreadyRight)
                 << ", told before the stop " << c.toldBeforeTheStop);
    TempDir tmp;
    platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
    RunRecord record(files);
    ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
    Mutex gate;
    struct InHand : PictureSink {
      WriteOutcome outcome = WriteOutcome::kWritten;
      std::promise<void> entered;
      std::shared_future<void> release;
      WriteOutcome Write(const PlannedWrite&, const forms::TGraphic&) override {
        entered.set_value();
        release.wait();
        return outcome;
      }
    } inHand;
    inHand.outcome = c.outcome;
    std::promise<void> release;
    inHand.release = release.get_future().share();
    GatedSink sink(gate, inHand);
    const PlannedWrite write{"tbotoes", "criarlogin", "DirectSave", "lb1", "Picture", "d:\\x", 1};
    const forms::TGraphic graphic{};
    const auto tell = [&] {
      if (c.outcome == WriteOutcome::kAlreadyRight)
        record.FileAlreadyRight(write);
      else
        record.FileWritten(write);
    };
    // The run's thread writes the picture and tells of it as its sheet would: before the stop
    // takes the gate, or only once the stop has ended the record (too late for it).
    std::promise<void> stopped;
    std::thread run([&] {
      sink.Write(write, graphic);
      if (!c.toldBeforeTheStop) stopped.get_future().wait();
      tell();
    });
    const auto stop = [&] {
      const MutexLock hold(sink.Gate());
      record.Stopped(15, sink.Finished());
    };
    inHand.entered.get_future().wait();
    if (c.toldBeforeTheStop) {
      release.set_value();
      run.join();
      stop();
    } else {
      // The stop waits at the gate while the picture is in hand, and takes it as it ends.
      std::thread stopping([&] {
        stop();
        stopped.set_value();
      });
      release.set_value();
      stopping.join();
      run.join();
    }
    const std::string log = ReadText(tmp / "run.log");
    EXPECT_NE(log.find(c.stopLine), std::string::npos) << log;
    EXPECT_NE(log.find(c.counts), std::string::npos) << log;
    EXPECT_NE(log.find("exit code 143\n"), std::string::npos) << log;
  }
}

// A stop does not wait for ever for the record: a log line pending on a disk or server that
// does not answer holds the record, and the stop goes on without it after its patience.
TEST(StopGate, AStopDoesNotWaitForALogLineThatHangs) {
  class HangingLog : public platform::FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    std::promise<void> writing;
    std::shared_future<void> answer;
    platform::Status OpenForAppend(const std::string& path,
                                   std::unique_ptr<platform::File>& file) override {
      std::unique_ptr<platform::File> inner;
      if (platform::Status s = target().OpenForAppend(path, inner); !s.ok()) return s;
      file = std::make_unique<Log>(*this, std::move(inner));
      return platform::Status();
    }

   private:
    class Log : public platform::File {
     public:
      Log(HangingLog& fs, std::unique_ptr<platform::File> inner)
          : fs_(fs), inner_(std::move(inner)) {}
      platform::Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
        fs_.writing.set_value();
        fs_.answer.wait();
        return inner_->WriteParts(parts);
      }
      platform::Status Flush() override { return inner_->Flush(); }
      platform::Status Close() override { return inner_->Close(); }

     private:
      HangingLog& fs_;
      std::unique_ptr<platform::File> inner_;
    };
  };
  TempDir tmp;
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  HangingLog files(disk);
  std::promise<void> answer;
  files.answer = answer.get_future().share();
  RunRecord record(files);
  ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
  record.StopPatience(std::chrono::milliseconds(100));
  std::thread run([&] { record.Note("a line the disk does not take"); });
  files.writing.get_future().wait();
  record.Stopped(15);  // returns: the stop is not held up
  answer.set_value();
  run.join();
  const std::string log = ReadText(tmp / "run.log");
  EXPECT_NE(log.find("a line the disk does not take"), std::string::npos) << log;
  EXPECT_EQ(log.find("stopped by signal"), std::string::npos) << log;
}

}  // namespace
}  // namespace varnel
