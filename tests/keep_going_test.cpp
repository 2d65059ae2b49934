// A run that goes on past the files it cannot write (--keep-going), as deployments run it: a
// read-only file or one another program holds fails alone, every sheet runs, one error box per
// sheet at its end; a held file is waited for, then kept for the next restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Plan.h"
#include "app/Program.h"
#include "app/RunRecord.h"
#include "export/PictureFile.h"
#include "forms/Forms.h"
#include "platform/posix/PosixFileSystem.h"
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

std::size_t PlannedOf(std::string_view sheet) {
  for (const SheetPlan& plan : kSheetPlans)
    if (plan.sheet == sheet) return plan.files;
  ADD_FAILURE() << "no sheet " << sheet << " in sheets/SheetPlans.h";
  return 0;
}

// Two files of the first sheet and one of the second, as the run composes them.
constexpr char kCliente1[] = "d:\\vexon7\\btn\\frentedecaixa\\cliente1.bmp";
constexpr char kCliente2[] = "d:\\vexon7\\btn\\frentedecaixa\\cliente2.bmp";
constexpr char kFundoPet[] = "d:\\vexon7\\btn\\pet\\fundo.jpg";

// One installation as the program runs it: the record hears the run and gives the exit code.
struct Installation {
  explicit Installation(platform::FileSystem& on, bool keepGoingOn = false, bool repairOn = false)
      : files(on), keepGoing(keepGoingOn), repair(repairOn) {}

  platform::FileSystem& files;
  bool keepGoing;
  bool repair;
  std::optional<std::string> log;  // the log's path
  std::optional<int> restartExitCode;
  FilesInUse* inUse = nullptr;

  platform::RecordingScreen screen;
  std::optional<RunRecord> record;

  int Run() {
    record.emplace(files);
    if (log) {
      EXPECT_TRUE(record->OpenLog(*log).ok());
    }
    if (restartExitCode) record->RestartExitCode(*restartExitCode);
    const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
    const auto exit = [this](int code) { throw forms::ProcessExit{record->Finish(code)}; };
    return RunInstaller({files, root, screen, exit, nullptr, &*record, repair, keepGoing,
                         log ? files.FullPath(*log) : "", inUse});
  }
};

bool Verified(platform::FileSystem& files) {
  std::FILE* out = std::tmpfile();
  const int code = VerifyTree(files, InstallRoot::FromDirectory("d:\\vexon7"), false, out, out);
  std::fclose(out);
  return code == 0;
}

// Read-only files in two sheets. The plain run keeps the product's containment: the first
// sheet stops at its first failure, and the four sheets it creates never run. With
// --keep-going each such file fails alone: every other file is written, every sheet runs to
// its end, each sheet with failures shows one error box at its end naming how many and where
// the log is, the exit code is 1, and the marker file stays.
TEST(KeepGoing, ReadOnlyFilesFailAloneAndEverySheetRuns) {
  const struct Case {
    const char* name;
    bool keepGoing;
    bool log;
  } cases[] = {{"plain run", false, true},
               {"keep going, with a log", true, true},
               {"keep going, no log", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    fs::create_directories(tmp / "vexon7/btn/frentedecaixa");
    fs::create_directories(tmp / "vexon7/btn/pet");
    fs::create_directories(tmp / "vexon7/txt");
    WriteText(tmp / "vexon7/txt/pict.txt", "x");
    for (const char* file :
         {"frentedecaixa/cliente1.bmp", "frentedecaixa/cliente2.bmp", "pet/fundo.jpg"}) {
      WriteText(tmp / "vexon7/btn" / file, "old");
      fs::permissions(tmp / "vexon7/btn" / file, fs::perms::owner_read);
    }
    platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
    Installation run{files, c.keepGoing};
    if (c.log) run.log = "d:\\run.log";
    EXPECT_EQ(run.Run(), 1);
    for (const char* file :
         {"frentedecaixa/cliente1.bmp", "frentedecaixa/cliente2.bmp", "pet/fundo.jpg"})
      EXPECT_EQ(ReadText(tmp / "vexon7/btn" / file), "old") << file;
    EXPECT_TRUE(fs::exists(tmp / "vexon7/txt/pict.txt"));
    const std::string log = c.log ? ReadText(tmp / "run.log") : std::string();
    const auto logged = [&](const std::string& line) {
      return log.find("] " + line) != std::string::npos;
    };

    if (!c.keepGoing) {
      ASSERT_EQ(run.screen.errors.size(), 1u);
      EXPECT_EQ(run.screen.errors[0].text,
                "Cannot create file \"" + std::string(kCliente1) + "\". Access is denied.");
      EXPECT_EQ(run.record->FilesFailed(), 1u);
      EXPECT_LT(run.record->FilesWritten(), PlannedOf("tbotoes"));
      EXPECT_TRUE(logged("sheet tbotoes1: not run, ")) << log;
      continue;
    }
    const std::string names = c.log ? "The log \"" + files.FullPath("d:\\run.log") + "\" names "
                                    : "No log was kept: run with --log FILE to have ";
    ASSERT_EQ(run.screen.errors.size(), 2u);
    EXPECT_EQ(run.screen.errors[0].text,
              "2 files of sheet tbotoes could not be written; the first: Cannot create file \"" +
                  std::string(kCliente1) + "\". Access is denied. " + names +
                  (c.log ? "each one." : "each one named."));
    EXPECT_EQ(run.screen.errors[1].text,
              "1 file of sheet tbotoes1 could not be written: Cannot create file \"" +
                  std::string(kFundoPet) + "\". Access is denied. " + names +
                  (c.log ? "it." : "it named."));
    EXPECT_EQ(run.record->FilesFailed(), 3u);
    EXPECT_EQ(run.record->FilesWritten(), PlannedFiles() - 3);
    if (!c.log) continue;
    for (const char* file : {kCliente1, kCliente2, kFundoPet})
      EXPECT_TRUE(logged("file failed: Cannot create file \"" + std::string(file) +
                         "\". Access is denied (picture "))
          << file << "\n"
          << log;
    EXPECT_TRUE(logged("sheet tbotoes: done, " + std::to_string(PlannedOf("tbotoes") - 2) +
                       " files written, 0 already right, 2 failed\n"))
        << log;
    for (const SheetPlan& plan : kSheetPlans)
      EXPECT_TRUE(logged("sheet " + std::string(plan.sheet) + ": done, ")) << plan.sheet;
    EXPECT_TRUE(logged("marker file d:\\vexon7\\txt\\pict.txt: kept, ")) << log;
    EXPECT_TRUE(logged("end: " + std::to_string(PlannedFiles()) + " planned, " +
                       std::to_string(PlannedFiles() - 3) +
                       " written, 0 already right, 3 failed, 0 not attempted, "))
        << log;
  }
}

// The first installation, before anything holds a file; the marker file put back after it.
void LayTheTree(const TempDir& tmp, platform::FileSystem& files) {
  fs::create_directories(tmp / "vexon7/txt");
  Installation first{files};
  ASSERT_EQ(first.Run(), 0);
  WriteText(tmp / "vexon7/txt/pict.txt", "x");
}

// A file another program holds open (a point-of-sale program showing it). The plain run makes
// one attempt and stops its sheet with "in use by another program". With --keep-going it is
// waited for, then, for an administrator, its new file is kept beside it for the next restart:
// counted at restart, not failed; the run ends with 3010 or /RESTARTEXITCODE='s code, and the
// marker stays. A rerun before the restart keeps that file and asks for no second replacement;
// after the restart the tree is complete. Where the process may not have files replaced at the
// restart, the held file fails like any other.
struct HeldFileCase {
  const char* name;
  bool keepGoing;
  bool administrator;
  std::optional<int> restartExitCode;
  int exitCode;
};

// Each case is a test of its own: each makes several complete runs, which take long under the
// sanitizers.
class HeldFile : public ::testing::TestWithParam<HeldFileCase> {};

INSTANTIATE_TEST_SUITE_P(
    KeepGoing, HeldFile,
    ::testing::Values(HeldFileCase{"PlainRun", false, true, std::nullopt, 1},
                      HeldFileCase{"KeepGoing", true, true, std::nullopt, 3010},
                      HeldFileCase{"KeepGoingRestartExitCode0", true, true, 0, 0},
                      HeldFileCase{"KeepGoingRestartExitCode7", true, true, 7, 7},
                      HeldFileCase{"KeepGoingNotAnAdministrator", true, false, std::nullopt, 1}),
    [](const ::testing::TestParamInfo<HeldFileCase>& param) { return param.param.name; });

TEST_P(HeldFile, WaitsForTheNextRestart) {
  const HeldFileCase& c = GetParam();
  TempDir tmp;
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::FaultFileSystem files(disk);
  LayTheTree(tmp, files);
  const fs::path held = tmp / "vexon7/btn/frentedecaixa/cliente1.bmp";
  // What a run writes there: the same picture goes to clean's folder too.
  const std::string expected = ReadText(tmp / "vexon7/btn/clean/cliente1.bmp");
  WriteText(held, "old");
  files.Hold(kCliente1);
  files.AllowReplaceAtRestart(c.administrator);
  std::vector<long> waits;
  FilesInUse inUse({FilesInUse::Wait(100), FilesInUse::Wait(400)}, FilesInUse::Wait(2000), true,
                   [&](FilesInUse::Wait wait) { waits.push_back(wait.count()); });
  Installation run{files, c.keepGoing};
  run.log = "d:\\run.log";
  run.restartExitCode = c.restartExitCode;
  if (c.keepGoing) run.inUse = &inUse;
  const int movesBefore = files.Calls(platform::FaultFileSystem::Op::kMoveReplace);
  EXPECT_EQ(run.Run(), c.exitCode);
  EXPECT_EQ(ReadText(held), "old");
  EXPECT_TRUE(fs::exists(tmp / "vexon7/txt/pict.txt"));
  const fs::path kept =
      tmp / "vexon7/btn/frentedecaixa" /
      RestartPathOf(kCliente1).substr(std::string("d:\\vexon7\\btn\\frentedecaixa\\").size());
  const std::string log = ReadText(tmp / "run.log");

  if (!c.keepGoing) {
    ASSERT_EQ(run.screen.errors.size(), 1u);
    EXPECT_EQ(run.screen.errors[0].text, "Cannot create file \"" + std::string(kCliente1) +
                                             "\". It is in use by another program.");
    EXPECT_TRUE(waits.empty());
    EXPECT_LT(run.record->FilesWritten(), PlannedOf("tbotoes"));
    EXPECT_FALSE(fs::exists(kept));
    return;
  }
  EXPECT_EQ(waits, (std::vector<long>{100, 400}));
  if (!c.administrator) {
    ASSERT_EQ(run.screen.errors.size(), 1u);
    EXPECT_EQ(run.screen.errors[0].text,
              "1 file of sheet tbotoes could not be written: Cannot create file \"" +
                  std::string(kCliente1) +
                  "\". It is in use by another program; only an administrator can have it "
                  "replaced at the next restart. The log \"" +
                  files.FullPath("d:\\run.log") + "\" names it.");
    EXPECT_EQ(run.record->FilesFailed(), 1u);
    EXPECT_EQ(run.record->FilesAtRestart(), 0u);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(files.PendingAtRestart().empty());
    return;
  }
  EXPECT_TRUE(run.screen.errors.empty());
  EXPECT_EQ(run.record->FilesFailed(), 0u);
  EXPECT_EQ(run.record->FilesAtRestart(), 1u);
  EXPECT_EQ(run.record->FilesWritten(), PlannedFiles() - 1);
  EXPECT_EQ(ReadText(kept), expected);
  EXPECT_NE(log.find("] file at restart: " + std::string(kCliente1) + " (picture tbotoes "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("1 at restart, 0 not attempted, "), std::string::npos) << log;
  EXPECT_NE(log.find("exit code " + std::to_string(c.exitCode) + "\n"), std::string::npos);
  // Three attempts at the held file, then the move to the kept name; one move for each other
  // file that was replaced.
  EXPECT_EQ(files.Calls(platform::FaultFileSystem::Op::kMoveReplace) - movesBefore,
            static_cast<int>(PlannedFiles() - 1) + 3 + 1);
  ASSERT_EQ(files.PendingAtRestart().size(), 1u);
  EXPECT_EQ(files.PendingAtRestart()[0].to, kCliente1);

  // A repair before the restart, the file still held: the kept file stays, one entry.
  Installation repair{files, true, true};
  repair.restartExitCode = c.restartExitCode;
  repair.inUse = &inUse;
  EXPECT_EQ(repair.Run(), c.exitCode);
  EXPECT_EQ(repair.record->FilesAtRestart(), 1u);
  EXPECT_EQ(ReadText(kept), expected);
  EXPECT_EQ(files.PendingAtRestart().size(), 1u);
  EXPECT_FALSE(Verified(files));

  files.Restart();
  EXPECT_EQ(ReadText(held), expected);
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(Verified(files));
  // With nothing held any more, the next run deletes the marker and ends with 0.
  Installation after{files, true, true};
  after.inUse = &inUse;
  EXPECT_EQ(after.Run(), 0);
  EXPECT_FALSE(fs::exists(tmp / "vexon7/txt/pict.txt"));
}

}  // namespace
}  // namespace varnel
