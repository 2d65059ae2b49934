// The record a run leaves in its log, for the technicians and deployment tools that read it.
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

// The files a complete run writes, in all and of one sheet, as text: sheets/SheetPlans.h holds
// them, and the golden plan's test checks them.
std::string Planned() {
  return std::to_string(PlannedFiles());
}
std::size_t PlannedOf(std::string_view sheet) {
  for (const SheetPlan& plan : kSheetPlans)
    if (plan.sheet == sheet) return plan.files;
  ADD_FAILURE() << "no sheet " << sheet << " in sheets/SheetPlans.h";
  return 0;
}

TEST(RunLog, TimestampsAreLocalTimeWithTheirOffset) {
  const std::string stamp = LogTimestamp(std::chrono::system_clock::now());
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
      << stamp;
}

// A complete run with one read-only target: the log tells what was written, which file failed
// and why, how each sheet ended, the marker step, and the summary.
TEST(RunLog, RecordsTheRunAndTheFileThatFailed) {
  TempDir tmp;
  fs::create_directories(tmp / "vexon7/btn/pet");
  fs::create_directories(tmp / "vexon7/txt");
  WriteText(tmp / "vexon7/txt/pict.txt", "x");
  const fs::path locked = tmp / "vexon7/btn/pet/fundo.jpg";
  WriteText(locked, "old");
  fs::permissions(locked, fs::perms::owner_read);
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  platform::RecordingScreen screen;
  RunRecord record(files);
  ASSERT_TRUE(record.OpenLog("d:\\logs.txt").ok());
  record.Note("start");
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  int code = -1;
  code = RunInstaller({files, root, screen,
                       [&record](int exitCode) {
                         record.Finish(exitCode);
                         throw forms::ProcessExit{exitCode};
                       },
                       nullptr, &record});
  EXPECT_EQ(code, 1);
  ASSERT_EQ(screen.errors.size(), 1u);
  EXPECT_EQ(record.FilesFailed(), 1u);
  std::size_t onDisk = 0;  // the files the run left, the locked one not counted
  for (const auto& entry : fs::recursive_directory_iterator(tmp / "vexon7/btn"))
    onDisk += entry.is_regular_file() && entry.path() != locked;
  EXPECT_EQ(record.FilesWritten(), onDisk);
  EXPECT_LT(onDisk, PlannedFiles()) << "tbotoes1 stopped at pet's background";

  std::vector<std::string> lines;
  {
    const std::string text = ReadText(tmp / "logs.txt");
    // Each line: the time, the process id in brackets, the event.
    const std::string pid = " [" + std::to_string(platform::ProcessId()) + "] ";
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      EXPECT_EQ(text.substr(at + 25, pid.size()), pid) << text.substr(at, end - at);
      lines.push_back(text.substr(at + 25 + pid.size(), end - at - 25 - pid.size()));
    }
  }
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_EQ(lines.front(), "start");
  // The product's MySQL folder, which the installation does without, is a note, not an error.
  EXPECT_TRUE(
      has("note: the MySQL data folder d:\\mysql\\data\\vexon7 was not made: "
          "The system cannot find the path specified.; the installation does not need it"));
  for (const std::string& line : lines)
    EXPECT_FALSE(line.starts_with("folder not created")) << line;
  EXPECT_TRUE(
      has("error: Cannot create file \"d:\\vexon7\\btn\\pet\\fundo.jpg\". Access is "
          "denied. (file d:\\vexon7\\btn\\pet\\fundo.jpg, picture tbotoes1 "
          "fundopet.Picture)"));
  EXPECT_TRUE(has("marker file d:\\vexon7\\txt\\pict.txt: deleted"));
  EXPECT_TRUE(has("sheet tbotoes2: done, " + std::to_string(PlannedOf("tbotoes2")) +
                  " files written, 0 already right"));
  int stopped = 0;
  for (const std::string& line : lines) stopped += line.starts_with("sheet tbotoes1: stopped");
  EXPECT_EQ(stopped, 1);
  // tbotoes1 stopped at its first error; what it did not get to is counted, the other sheets
  // ran to their ends.
  EXPECT_TRUE(lines.back().starts_with("end: " + Planned() + " planned, " + std::to_string(onDisk) +
                                       " written, 0 already right, 1 failed, " +
                                       std::to_string(PlannedFiles() - onDisk - 1) +
                                       " not attempted, "))
      << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" s, exit code 1")) << lines.back();
  EXPECT_EQ(ReadText(locked), "old");
}

// A close that fails (a network share's deferred write error) is found after the sheet went
// on: the sheet runs to its end, the file is removed, and the log, the summary, the report, the
// error box and the exit code count it failed; the next run writes it.
TEST(RunLog, AFailedCloseIsFoundLaterAndItsFileRemoved) {
  TempDir tmp;
  fs::create_directories(tmp / "vexon7");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::FaultFileSystem files(disk);
  // The 5th file (tbotoes) and the 9000th (tBotoes5, the last sheet).
  files.FailCloseOfFile(5, platform::SysError::kBadNetPath);
  files.FailCloseOfFile(9000, platform::SysError::kBadNetPath);
  platform::RecordingScreen screen;
  RunRecord record(disk);
  ASSERT_TRUE(record.OpenLog("d:\\log.txt").ok());
  record.ReportTo("d:\\report.json");
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  const int code =
      RunInstaller({files, root, screen,
                    [&record](int exitCode) { throw forms::ProcessExit{record.Finish(exitCode)}; },
                    nullptr, &record});
  EXPECT_EQ(code, 1);

  // The files made, in order: the two whose close failed are gone, every other one is there.
  std::vector<std::string> made;
  for (const std::string& line : files.Journal())
    if (line.starts_with("CreateFile ")) made.push_back(line.substr(11));
  ASSERT_EQ(made.size(), PlannedFiles());
  const std::string failedPaths[] = {made[4], made[8999]};
  std::size_t onDisk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tmp / "vexon7/btn"))
    onDisk += entry.is_regular_file();
  EXPECT_EQ(onDisk, PlannedFiles() - 2);
  for (const std::string& path : failedPaths) EXPECT_FALSE(files.FileExists(path)) << path;

  const std::string log = ReadText(tmp / "log.txt");
  for (const std::string& path : failedPaths)
    EXPECT_NE(log.find("file failed: Cannot close file \"" + files.FullPath(path) +
                       "\". The network path was not found; removed (picture "),
              std::string::npos)
        << path << "\n"
        << log;
  EXPECT_NE(log.find("sheet tbotoes: done, " + std::to_string(PlannedOf("tbotoes") - 1) +
                     " files written, 0 already right, 1 failed"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("sheet tbotoes2: done, " + std::to_string(PlannedOf("tbotoes2")) +
                     " files written, 0 already right\n"),
            std::string::npos);
  EXPECT_NE(log.find("end: " + Planned() + " planned, " + std::to_string(PlannedFiles() - 2) +
                     " written, 0 already right, 2 failed, 0 not attempted, "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" s, exit code 1\n"), std::string::npos);
  const std::string report = ReadText(tmp / "report.json");
  EXPECT_NE(report.find("\"written\": " + std::to_string(PlannedFiles() - 2) +
                        ",\n  \"already_right\": 0,\n  \"failed\": 2,"),
            std::string::npos)
      << report;
  for (const std::string& path : failedPaths) {
    std::string escaped;
    for (char c : files.FullPath(path))
      escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_NE(report.find("{\"file\": \"" + escaped + "\""), std::string::npos) << report;
  }
  // One error box for each sheet with such a file, naming it.
  ASSERT_EQ(screen.errors.size(), 2u);
  EXPECT_EQ(screen.errors[0].text, "Cannot close file \"" + files.FullPath(failedPaths[0]) +
                                       "\". The network path was not found. The file was "
                                       "removed; run the installer again to write it.");

  // The next run writes them: the tree is whole.
  RunRecord again(disk);
  EXPECT_EQ(RunInstaller({disk, root, screen,
                          [](int exitCode) -> void { throw forms::ProcessExit{exitCode}; }, nullptr,
                          &again}),
            0);
  for (const std::string& path : failedPaths) EXPECT_TRUE(disk.FileExists(path)) << path;
}

// A complete run into a temporary root whose disk fills after 100,000 bytes, shown on a
// terminal, logged to d:\log.txt; with `summaryOnTerminal` the terminal also gets the log's
// summary line, as the program wires them.
struct FullDiskRun {
  int code = 0;
  std::string shown;  // what the terminal got
  std::string log;
};

FullDiskRun RunOntoAFullDisk(bool summaryOnTerminal) {
  TempDir tmp;
  fs::create_directories(tmp / "vexon7");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::FaultFileSystem files(disk);
  // Full among the bank logos, the run's first 51 files: after the first logo or two on the
  // program's stores, a few more on the small ones.
  files.DiskFullAfter(10000);
  std::FILE* out = std::tmpfile();
  platform::TerminalScreen screen(out);
  RunRecord record(disk);
  if (summaryOnTerminal)
    record.SummaryTo([&screen](const std::string& line) { screen.ShowSummary(line); });
  FullDiskRun run;
  EXPECT_TRUE(record.OpenLog("d:\\log.txt").ok());
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  run.code =
      RunInstaller({files, root, screen,
                    [&record](int exitCode) { throw forms::ProcessExit{record.Finish(exitCode)}; },
                    nullptr, &record});
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) run.shown += static_cast<char>(c);
  std::fclose(out);
  run.log = ReadText(tmp / "log.txt");
  return run;
}

// A full disk: the error box says only the product's "Stream write error."; the log and the
// terminal get the file, the picture and the system's reason with it.
TEST(RunLog, AFullDiskNamesTheFileAndTheReason) {
  const FullDiskRun run = RunOntoAFullDisk(false);
  EXPECT_EQ(run.code, 1);
  const std::regex detail(
      R"(Stream write error\. \(file d:\\vexon7\\btn\\boletologo\\\d+\.bmp, picture tbotoes lb\d+\.Picture: There is not enough space on the disk\.\))");
  EXPECT_TRUE(std::regex_search(run.log, detail)) << run.log;
  EXPECT_NE(run.shown.find("Varnel Configuração de ambiente: Stream write error.\n  file "
                           "d:\\vexon7\\btn\\boletologo\\"),
            std::string::npos)
      << run.shown;
  EXPECT_NE(run.shown.find("There is not enough space on the disk."), std::string::npos)
      << run.shown;
}

// The terminal gets the summary line the log ends with, as the program wires them: a run that
// stops on a full disk ends its output with the same counts, time and exit code.
TEST(RunLog, TheTerminalEndsWithTheLogsSummaryLine) {
  const FullDiskRun run = RunOntoAFullDisk(true);
  EXPECT_EQ(run.code, 1);
  const std::string& log = run.log;
  ASSERT_TRUE(log.ends_with("\n")) << log;
  const std::string lastLogLine = log.substr(log.rfind('\n', log.size() - 2) + 1);
  const std::size_t summaryAt = lastLogLine.find("] end: ");
  ASSERT_NE(summaryAt, std::string::npos) << lastLogLine;
  const std::string summary = lastLogLine.substr(summaryAt + 2);
  EXPECT_TRUE(summary.starts_with("end: " + Planned() + " planned, ")) << summary;
  EXPECT_TRUE(summary.ends_with(", exit code 1\n")) << summary;
  EXPECT_NE(summary.find(" 1 failed, "), std::string::npos) << summary;
  EXPECT_TRUE(run.shown.ends_with("\n" + summary)) << run.shown;
}

TEST(RunLog, ALogThatCannotBeOpenedIsAnError) {
  TempDir tmp;
  fs::create_directories(tmp / "folder");
  WriteText(tmp / "file", "x");
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  for (const char* path : {"d:\\missing\\log.txt", "d:\\file\\log.txt", "d:\\folder"}) {
    RunRecord record(files);
    EXPECT_FALSE(record.OpenLog(path).ok()) << path;
    EXPECT_FALSE(record.Logging()) << path;
  }
  // An existing log is added to, never truncated.
  WriteText(tmp / "old.log", "earlier run\n");
  RunRecord record(files);
  ASSERT_TRUE(record.OpenLog("d:\\old.log").ok());
  record.Note("this run");
  const std::string text = ReadText(tmp / "old.log");
  EXPECT_TRUE(text.starts_with("earlier run\n")) << text;
  EXPECT_TRUE(text.ends_with(" this run\n")) << text;
}

// A log whose `failFrom`th write fails (a disk full for a moment), or whose closing fails.
class FillingLog : public platform::FileSystemWrapper {
 public:
  FillingLog(platform::FileSystem& target, int failFrom, bool closeFails)
      : FileSystemWrapper(target), failFrom_(failFrom), closeFails_(closeFails) {}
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
    Log(FillingLog& fs, std::unique_ptr<platform::File> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    platform::Status WriteParts(std::span<const std::span<const std::uint8_t>> parts) override {
      if (++writes_ == fs_.failFrom_) return fs_.Error(platform::SysError::kDiskFull);
      return inner_->WriteParts(parts);
    }
    platform::Status Flush() override { return inner_->Flush(); }
    platform::Status Close() override {
      const platform::Status closed = inner_->Close();
      return fs_.closeFails_ ? fs_.Error(platform::SysError::kWriteFault) : closed;
    }

   private:
    FillingLog& fs_;
    std::unique_ptr<platform::File> inner_;
    int writes_ = 0;
  };
  int failFrom_;
  bool closeFails_;
};

// A log that fails part-way: said once, with the reason and the path; no line after the failure;
// the run ends with an error unless it already ends with another code.
TEST(RunLog, ALogThatFailsPartWayIsSaidOnceAndMakesTheRunFail) {
  struct Case {
    int failFrom;  // the write that fails (a large number: none)
    bool closeFails;
    int exitCode, endsWith;
    int complaints;
    const char* lines;  // the log's lines, by their text
  };
  const Case cases[] = {
      {100, false, 0, 0, 0, "one|two|three|end: "},
      {3, false, 0, 1, 1, "one|two"},
      {1, false, 0, 1, 1, ""},
      {3, false, 75, 75, 1, "one|two"},
      {100, true, 0, 1, 1, "one|two|three|end: "},
      {2, true, 0, 1, 1, "one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "write " << c.failFrom << " fails, close fails "
                                    << c.closeFails << ", exit code " << c.exitCode);
    TempDir tmp;
    platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
    FillingLog files(disk, c.failFrom, c.closeFails);
    std::vector<std::string> said;
    RunRecord record(files, [&](const std::string& text) { said.push_back(text); });
    record.NotInstalling();  // the end line alone, without the sheets' lines
    ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
    for (const char* line : {"one", "two", "three"}) record.Note(line);
    EXPECT_EQ(record.Finish(c.exitCode), c.endsWith);
    EXPECT_EQ(record.LogFailed(), c.complaints > 0);
    // The first failure's reason is the one said.
    ASSERT_EQ(said.size(), static_cast<std::size_t>(c.complaints));
    if (!said.empty()) {
      EXPECT_NE(said[0].find("\"d:\\run.log\" could not be written: "), std::string::npos)
          << said[0];
      EXPECT_NE(said[0].find(c.failFrom == 100 ? "The system cannot write to the specified device."
                                               : "There is not enough space on the disk."),
                std::string::npos)
          << said[0];
    }
    // Each line's text after its time; the end line's figures vary, its start is enough.
    std::string lines;
    std::istringstream log(ReadText(tmp / "run.log"));
    for (std::string line; std::getline(log, line);) {
      std::string text = line.substr(line.find("] ") + 2);  // after the time and process id
      if (text.starts_with("end: ")) text = "end: ";
      lines += (lines.empty() ? "" : "|") + text;
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// A log where the run writes would be replaced or deleted by it: refused, in any case.
TEST(RunLog, ALogInsideTheTreeTheRunWritesIsRefused) {
  TempDir tmp;
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\Vexon7");
  const std::pair<const char*, const char*> cases[] = {
      {"d:\\vexon7\\btn\\erp\\cliente1.bmp", "inside the btn folder"},
      {"d:/VEXON7/Btn/new.log", "inside the btn folder"},
      {"d:\\vexon7\\btn", "inside the btn folder"},
      {"d:\\vexon7\\~INSTALADOR.LOCK", "lock file"},
      {"d:\\vexon7\\txt\\..\\txt\\PICT.txt", "marker file"},
      {"d:\\vexon7\\instalador.log", nullptr},
      {"d:\\vexon7\\btnlog.txt", nullptr},
      {"d:\\vexon7\\txt\\other.txt", nullptr},
      {"d:\\other\\btn\\x.log", nullptr},
  };
  for (const auto& [path, why] : cases) {
    const Result<void> allowed = CheckRecordPath(files, root, path);
    EXPECT_EQ(allowed.ok(), why == nullptr) << path;
    const std::string& refused = allowed.message();
    if (why == nullptr)
      EXPECT_EQ(refused, "") << path;
    else
      EXPECT_NE(refused.find(why), std::string::npos) << path << ": " << refused;
  }
}

// A record of the run is kept out of the tree the run writes whatever spelling leads there: a
// link to the root, /proc/self/cwd, a link to btn or txt; also while btn does not exist yet.
TEST(RunLog, ARecordReachingTheTreeThroughAnotherSpellingIsRefused) {
  TempDir tmp;
  fs::create_directories(tmp / "vexon7");
  fs::create_directory_symlink(tmp / "vexon7", tmp / "rootlink");
  ASSERT_EQ(::chdir((tmp / "vexon7").c_str()), 0);
  platform::PosixFileSystem files{{{'d', tmp.path().string()}, {'z', "/"}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  const auto check = [&](const std::vector<std::pair<std::string, const char*>>& cases) {
    for (const auto& [path, why] : cases) {
      const Result<void> allowed = CheckRecordPath(files, root, path, "report");
      EXPECT_EQ(allowed.ok(), why == nullptr) << path;
      const std::string& refused = allowed.message();
      if (why == nullptr)
        EXPECT_EQ(refused, "") << path;
      else
        EXPECT_NE(refused.find(why), std::string::npos) << path << ": " << refused;
    }
  };
  // A fresh root: btn and txt are not there yet.
  check({
      {"d:\\rootlink\\btn\\erp\\cliente1.bmp", "inside the btn folder"},
      {"d:\\RootLink\\BTN", "inside the btn folder"},
      {"z:\\proc\\self\\cwd\\btn\\x.json", "inside the btn folder"},
      {"d:\\rootlink\\~instalador.lock", "lock file"},
      {"d:\\rootlink\\TXT\\pict.txt", "marker file"},
      {"d:\\rootlink\\instalador.json", nullptr},
      {"d:\\rootlink\\btnlog.json", nullptr},
      {"z:\\proc\\self\\cwd\\txt\\other.txt", nullptr},
  });
  // An installed root, and links to its folders from outside.
  fs::create_directories(tmp / "vexon7/btn/erp");
  fs::create_directories(tmp / "vexon7/txt");
  fs::create_directory_symlink(tmp / "vexon7/btn/erp", tmp / "erplink");
  fs::create_directory_symlink(tmp / "vexon7/txt", tmp / "txtlink");
  check({
      {"d:\\erplink\\cliente1.bmp", "inside the btn folder"},
      {"d:\\erplink", "inside the btn folder"},
      {"z:\\proc\\self\\cwd\\btn\\erp\\cliente1.bmp", "inside the btn folder"},
      {"d:\\txtlink\\PICT.TXT", "marker file"},
      {"d:\\txtlink\\other.txt", nullptr},
      {"d:\\rootlink\\report.json", nullptr},
  });
}

// The same file given as report and log, however it is spelled, is one file; others are not.
TEST(RunLog, OneFileWhateverPathNamesIt) {
  TempDir tmp;
  fs::create_directories(tmp / "logs");
  WriteText(tmp / "logs/run.log", "history\n");
  WriteText(tmp / "logs/other.log", "other\n");
  fs::create_directory_symlink(tmp / "logs", tmp / "logslink");
  fs::create_symlink(tmp / "logs/run.log", tmp / "loglink");
  fs::create_hard_link(tmp / "logs/run.log", tmp / "logs/hard.log");
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"d:\\logs\\run.log", "d:\\logs\\run.log", true},
      {"d:\\logs\\run.log", "d:/LOGS/Run.Log", true},
      {"d:\\logs\\run.log", "d:\\logslink\\run.log", true},
      {"d:\\logs\\run.log", "d:\\loglink", true},
      {"d:\\logs\\run.log", "d:\\logs\\hard.log", true},
      {"d:\\logs\\run.log", "d:\\logs\\other.log", false},
      {"d:\\logs\\run.log", "d:\\logs\\new.json", false},
      // Neither there yet: the same name in the same folder, however the folder is reached.
      {"d:\\logs\\new.json", "d:\\logslink\\NEW.json", true},
      {"d:\\logs\\new.json", "d:\\logs\\new2.json", false},
      {"d:\\missing\\new.json", "d:\\missing\\..\\missing\\NEW.JSON", true},
      {"d:\\missing\\new.json", "d:\\logs\\new.json", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(files, c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameFile(files, c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// Every event is one line of UTF-8: a control character (a line break in a folder's name) or a
// byte that is not UTF-8 is written as \xHH, so no line can be forged; the report's strings
// stay valid JSON, a byte that is not UTF-8 replaced by U+FFFD.
TEST(RunLog, EveryEventIsOneLineOfUtf8AndTheReportValidJson) {
  struct Case {
    std::string text, logged, json;
  };
  const Case cases[] = {
      {"ação €", "ação €", "\"ação €\""},
      {"root\n2026-01-01T00:00:00+00:00 [1] end: exit code 0",
       "root\\x0A2026-01-01T00:00:00+00:00 [1] end: exit code 0",
       "\"root\\n2026-01-01T00:00:00+00:00 [1] end: exit code 0\""},
      {"a\r\tb\x1b[2J\x7f", "a\\x0D\\x09b\\x1B[2J\\x7F", "\"a\\r\\tb\\u001b[2J\x7f\""},
      {"z:\\x\xff\xfey", "z:\\x\\xFF\\xFEy", "\"z:\\\\x\\ufffd\\ufffdy\""},
      {"cut \xc3", "cut \\xC3", "\"cut \\ufffd\""},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF", "\"overlong \\ufffd\\ufffd\""},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80",
       "\"surrogate \\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xF4\\x90\\x80\\x80",
       "\"past U+10FFFF \\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"emoji \xf0\x9f\x98\x80 \xe2\x82\xac", "emoji \xf0\x9f\x98\x80 \xe2\x82\xac",
       "\"emoji \xf0\x9f\x98\x80 \xe2\x82\xac\""},
  };
  TempDir tmp;
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  RunRecord record(files);
  record.NotInstalling();
  ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
  for (const Case& c : cases) {
    EXPECT_EQ(LogLineText(c.text), c.logged) << c.text;
    EXPECT_EQ(JsonString(c.text), c.json) << c.text;
    record.Note(c.text);
  }
  record.Finish(0);
  // One line for each event, and the end line.
  std::istringstream log(ReadText(tmp / "run.log"));
  std::size_t lines = 0;
  for (std::string line; std::getline(log, line); ++lines)
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d\d-\d\dT[\d:]{8}[+-]\d\d:\d\d \[)")))
        << line;
  EXPECT_EQ(lines, std::size(cases) + 1);
}

// A file staged to take an open file's place at the next restart is neither written nor failed:
// it has its own line, its own count in the sheet's and the end's lines, and in the report.
TEST(RunLog, AFileAtRestartIsCountedApart) {
  TempDir tmp;
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  RunRecord record(files);
  ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
  record.ReportTo("d:\\run.json");
  PlannedWrite write{
      "tbotoes2", "criarfundo", "DirectSave", "fundo", "Picture", "d:\\vexon7\\btn\\a.bmp", 10};
  record.FileWritten(write);
  write.path = "d:\\vexon7\\btn\\B.bmp";
  record.FileAtRestart(write, "d:\\vexon7\\btn\\~B.bmp.new");
  record.SheetEnded("tbotoes2", 1, nullptr);
  record.Finish(3010);
  EXPECT_EQ(record.FilesAtRestart(), 1u);
  EXPECT_EQ(record.FilesWritten(), 1u);
  const std::string log = ReadText(tmp / "run.log");
  EXPECT_NE(log.find("] file at restart: d:\\vexon7\\btn\\B.bmp (picture tbotoes2 fundo.Picture): "
                     "in use by another program; the new file waits as "
                     "d:\\vexon7\\btn\\~B.bmp.new"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("] sheet tbotoes2: done, 1 file written, 0 already right, 1 at restart\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(" written, 0 already right, 0 failed, 1 at restart, " +
                     std::to_string(PlannedFiles() - 2) + " not attempted, "),
            std::string::npos)
      << log;
  const std::string report = ReadText(tmp / "run.json");
  EXPECT_NE(report.find("\"at_restart\": 1,"), std::string::npos) << report;
  EXPECT_NE(report.find("\"at_restart_files\": [\"d:\\\\vexon7\\\\btn\\\\B.bmp\"]"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace varnel
