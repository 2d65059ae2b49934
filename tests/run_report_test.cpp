// The run's report as a collector reads it: one JSON object per machine, read here with a real
// JSON parser. What the run was and who ran it where, how it ended (a result a roll-up can
// count, and the first reason when it did not succeed), the files it wrote, the report a run
// leaves while it is under way, and the check of --verify; paths as the disk spells them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Plan.h"
#include "app/Program.h"
#include "app/RunRecord.h"
#include "forms/Forms.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/testing/FaultFileSystem.h"
#include "platform/testing/RecordingScreen.h"
#include "sheets/SheetPlans.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// The report at `path`, parsed; a test failure (and null) when it is not JSON.
json ReadReport(const fs::path& path) {
  const std::string text = ReadText(path);
  try {
    return json::parse(text);
  } catch (const json::exception& error) {
    ADD_FAILURE() << path << " is not JSON: " << error.what() << "\n" << text;
    return json();
  }
}

// The log's lines, each without its time and process id.
std::vector<std::string> LogLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::istringstream log(ReadText(path));
  for (std::string line; std::getline(log, line);)
    lines.push_back(line.substr(line.find("] ") + 2));
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The counts of an installation's report add up to what was planned, and the fields every
// format-2 report carries are there, of their types.
void ExpectWholeReport(const json& r) {
  ASSERT_TRUE(r.is_object()) << r;
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.begin().key(), "format") << "the format comes first";
  EXPECT_EQ(r["format"], 2);
  for (const char* key :
       {"result", "error", "version", "machine", "user", "mode", "root", "started", "ended"})
    EXPECT_TRUE(r[key].is_string()) << key << " in " << r;
  EXPECT_TRUE(r["program"]["path"].is_string()) << r;
  EXPECT_EQ(r["program"]["version"], r["version"]);
  EXPECT_TRUE(r["arguments"].is_array()) << r;
  EXPECT_TRUE(r["duration"].is_number()) << r;
  if (r.contains("checked")) return;  // a check's report counts the check instead
  EXPECT_EQ(r["planned"].get<std::size_t>(),
            r["written"].get<std::size_t>() + r["already_right"].get<std::size_t>() +
                r["failed"].get<std::size_t>() + r["at_restart"].get<std::size_t>() +
                r["not_attempted"].get<std::size_t>())
      << r.dump(1).substr(0, 800);
  EXPECT_EQ(r["at_restart_files"].size(), r["at_restart"].get<std::size_t>());
  EXPECT_EQ(r["written_files"].size(),
            std::min(r["written"].get<std::size_t>(), kWrittenFilesListed));
}

// A complete run into a root the disk spells "Vexon7", its btn folder "Btn" and its marker
// "TXT", while the run names them in lower case as the product does: the report and
// the log show them as the disk has them, the report names the run, and its first 100 files
// written are the first 100 the run made.
TEST(RunReport, ACompleteRunNamesItselfAndShowsPathsAsTheDiskSpellsThem) {
  TempDir tmp;
  fs::create_directories(tmp / "Vexon7/Btn");
  fs::create_directories(tmp / "Vexon7/TXT");
  WriteText(tmp / "Vexon7/TXT/Pict.txt", "x");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  platform::FaultFileSystem files(disk);  // no faults: its journal lists the files made
  platform::RecordingScreen screen;
  RunRecord record(disk, nullptr, "9.8.7");
  const RunFacts facts{"repair keep-going",
                       {"/VERYSILENT", "/DIR=d:\\Vexon7", "/REPORT=\\\\srv\\r\\caixa.json"},
                       "z:\\opt\\instalador.exe",
                       "caixa-07",
                       "operador"};
  record.SetFacts(facts);
  ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
  record.ReportTo("d:\\r.json");
  const InstallRoot root = InstallRoot::FromDirectory("d:\\Vexon7");
  ASSERT_EQ(root.Folder(), "d:\\vexon7");
  record.SetRoot(root.Folder());
  const int code =
      RunInstaller({files, root, screen,
                    [&record](int exitCode) { throw forms::ProcessExit{record.Finish(exitCode)}; },
                    nullptr, &record});
  ASSERT_EQ(code, 0);

  const json r = ReadReport(tmp / "r.json");
  ExpectWholeReport(r);
  EXPECT_EQ(r["result"], "succeeded");
  EXPECT_EQ(r["error"], "");
  EXPECT_EQ(r["exit_code"], 0);
  EXPECT_EQ(r["machine"], "caixa-07");
  EXPECT_EQ(r["user"], "operador");
  EXPECT_EQ(r["mode"], "repair keep-going");
  EXPECT_EQ(r["arguments"], json(facts.arguments));
  EXPECT_EQ(r["program"], json({{"path", "z:\\opt\\instalador.exe"}, {"version", "9.8.7"}}));
  EXPECT_EQ(r["root"], "d:\\Vexon7");
  EXPECT_EQ(r["written"], PlannedFiles());
  EXPECT_TRUE(
      std::regex_search(ReadText(tmp / "r.json"), std::regex("\n  \"duration\": \\d+\\.\\d,\n")));
  // The first files made, in order, are the ones listed, spelled from the disk.
  std::vector<std::string> made;
  for (const std::string& line : files.Journal())
    if (line.starts_with("CreateFile ") && made.size() < kWrittenFilesListed)
      made.push_back(line.substr(11));
  ASSERT_EQ(r["written_files"].size(), kWrittenFilesListed);
  ASSERT_EQ(made.size(), kWrittenFilesListed);
  for (std::size_t i = 0; i < made.size(); ++i) {
    const std::string listed = r["written_files"][i];
    EXPECT_TRUE(listed.starts_with("d:\\Vexon7\\Btn\\")) << listed;
    EXPECT_EQ(platform::LowerAscii(listed), platform::LowerAscii(disk.FullPath(made[i])));
  }
  const std::vector<std::string> lines = LogLines(tmp / "run.log");
  // Deleted by then: its folders are spelled from the disk, its own name as the run gives it.
  EXPECT_TRUE(Has(lines, "marker file d:\\Vexon7\\TXT\\pict.txt: deleted"));
}

// This machine's facts, as the program gives them to the report.
TEST(RunReport, TheProgramTheMachineAndTheUserAreThisProcesss) {
  EXPECT_TRUE(platform::ProgramPath().ends_with("/unit_tests")) << platform::ProgramPath();
  EXPECT_TRUE(fs::exists(platform::ProgramPath()));
  EXPECT_NE(platform::MachineName(), "?");
  EXPECT_NE(platform::UserName(), "?");
}

// Tells the record that every planned file but the last `short` ones of the last sheet was
// written, as a run over a whole tree does.
void WriteAllBut(RunRecord& record, std::size_t short_) {
  for (const SheetPlan& plan : kSheetPlans) {
    const bool last = &plan == &kSheetPlans[std::size(kSheetPlans) - 1];
    const std::size_t files = plan.files - (last ? short_ : 0);
    for (std::size_t i = 0; i < files; ++i)
      record.FileWritten({std::string(plan.sheet), "r", "DirectSave", "c", "Picture",
                          "d:\\vexon7\\btn\\x\\" + std::to_string(i) + ".bmp", 10});
    if (!last) record.SheetEnded(std::string(plan.sheet), files, nullptr);
  }
}

// Each way a run can end has its result, and the first reason it did not succeed.
TEST(RunReport, TheResultSaysHowTheRunEnded) {
  const std::string lastSheet(kSheetPlans[std::size(kSheetPlans) - 1].sheet);
  const PlannedWrite write{
      lastSheet, "r", "DirectSave", "c", "Picture", "d:\\vexon7\\btn\\x\\last.bmp", 10};
  struct Case {
    const char* name;
    std::function<void(RunRecord&)> run;
    int exitCode;
    const char* result;
    const char* error;  // the error's start
    // The code the run gives the record when it is not the one it ends with: a run that wrote
    // everything gives 0, and the record ends it with the restart's code.
    int given = -1;
  };
  const Case cases[] = {
      {"every file written",
       [&](RunRecord& r) {
         WriteAllBut(r, 0);
         r.SheetEnded(lastSheet, kSheetPlans[std::size(kSheetPlans) - 1].files, nullptr);
       },
       0, "succeeded", ""},
      {"a file that could not be written",
       [&](RunRecord& r) {
         WriteAllBut(r, 1);
         r.FileFailed(write, std::runtime_error("Cannot create file \"last.bmp\"."));
         r.ErrorShown("Cannot create file \"last.bmp\".", "the detail");
       },
       1, "failed", "Cannot create file \"last.bmp\"."},
      {"a file waits for the restart: exit code 3010",
       [&](RunRecord& r) {
         WriteAllBut(r, 1);
         r.FileAtRestart(write, "d:\\vexon7\\btn\\x\\~new");
       },
       3010, "restart needed", "1 file is in use by another program", 0},
      {"a file waits for the restart: the exit code chosen for it",
       [&](RunRecord& r) {
         WriteAllBut(r, 1);
         r.FileAtRestart(write, "d:\\vexon7\\btn\\x\\~new");
         r.RestartExitCode(0);
       },
       0, "restart needed", "1 file is in use by another program", 0},
      {"a file waits for the restart, another failed",
       [&](RunRecord& r) {
         WriteAllBut(r, 2);
         r.FileAtRestart(write, "d:\\vexon7\\btn\\x\\~new");
         r.FileFailed(write, std::runtime_error("Cannot create file \"other.bmp\"."));
       },
       1, "failed", "Cannot create file \"other.bmp\"."},
      {"a refused command line",
       [](RunRecord& r) {
         r.NotInstalling();
         r.Refused("Unknown argument \"/BOGUS\".");
       },
       kUsageExitCode, "refused", "Unknown argument \"/BOGUS\"."},
      {"an install root that cannot be used",
       [](RunRecord& r) { r.RunRefused("The install root \"d:\\x\" does not exist."); }, 1,
       "refused", "The install root \"d:\\x\" does not exist."},
      {"another installation holds the root",
       [](RunRecord& r) { r.RunRefused("Another installation is running in d:\\vexon7."); },
       kExitAnotherInstallation, "busy", "Another installation is running"},
      {"an error before any sheet",
       [](RunRecord& r) { r.ErrorShown("Cannot lock the install root d:\\vexon7.", ""); }, 1,
       "failed", "Cannot lock the install root"},
      {"stopped by a signal", [](RunRecord& r) { r.Stopped(15); }, 143, "failed",
       "the run was stopped by signal 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
    RunRecord record(files, nullptr, "1.0");
    record.ReportTo("d:\\r.json");
    c.run(record);
    // A stop ends the record itself.
    if (c.exitCode != 143) {
      EXPECT_EQ(record.Finish(c.given >= 0 ? c.given : c.exitCode), c.exitCode);
    }
    const json r = ReadReport(tmp / "r.json");
    ExpectWholeReport(r);
    EXPECT_EQ(r["result"], c.result);
    EXPECT_EQ(r["exit_code"], c.exitCode);
    const std::string error = r["error"];
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(error.empty(), std::string(c.result) == "succeeded") << error;
  }
}

// A run writes "running" as it starts: a run killed before its end leaves that, not the
// earlier run's success; its end replaces it.
TEST(RunReport, AKilledRunLeavesRunningNotTheEarlierSuccess) {
  TempDir tmp;
  WriteText(tmp / "r.json", "{\"format\": 2, \"result\": \"succeeded\", \"exit_code\": 0}\n");
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  {
    RunRecord killed(files, nullptr, "1.0");
    killed.SetFacts({"install", {"/S"}, "z:\\i.exe", "caixa-01", "operador"});
    killed.ReportTo("d:\\r.json");
    killed.ReportRunning();
    WriteAllBut(killed, 10);  // written, and never told to the report: the run was killed
  }
  json r = ReadReport(tmp / "r.json");
  ExpectWholeReport(r);
  EXPECT_EQ(r["result"], "running");
  EXPECT_EQ(r["error"], "");
  EXPECT_EQ(r["ended"], "");
  EXPECT_TRUE(r["exit_code"].is_null()) << r["exit_code"];
  EXPECT_EQ(r["machine"], "caixa-01");
  EXPECT_EQ(r["arguments"], json::array({"/S"}));

  RunRecord rerun(files, nullptr, "1.0");
  rerun.ReportTo("d:\\r.json");
  rerun.ReportRunning();
  EXPECT_EQ(ReadReport(tmp / "r.json")["result"], "running");
  WriteAllBut(rerun, 0);
  EXPECT_EQ(rerun.Finish(0), 0);
  r = ReadReport(tmp / "r.json");
  EXPECT_EQ(r["result"], "succeeded");
  EXPECT_EQ(r["exit_code"], 0);
}

// A report that cannot be written when the run starts is said once, and the run ends with an
// error; one whose folder came back by the end is written, and the run ends as it would have.
TEST(RunReport, AReportThatCannotBeWrittenAtTheStartIsSaidOnce) {
  for (const bool comesBack : {false, true}) {
    SCOPED_TRACE(comesBack ? "the folder comes back" : "the folder stays missing");
    TempDir tmp;
    platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
    std::vector<std::string> said;
    RunRecord record(files, [&](const std::string& text) { said.push_back(text); });
    record.ReportTo("d:\\share\\r.json");
    record.ReportRunning();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("r.json\" could not be written: "), std::string::npos) << said[0];
    if (comesBack) fs::create_directories(tmp / "share");
    WriteAllBut(record, 0);
    EXPECT_EQ(record.Finish(0), comesBack ? 0 : 1);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(fs::exists(tmp / "share/r.json"), comesBack);
    if (comesBack) {
      EXPECT_EQ(ReadReport(tmp / "share/r.json")["result"], "succeeded");
    }
  }
}

// A file system on which one file cannot be read (as a file another account locked, or a disk
// error): the file is there, and its reading fails.
class UnreadableFile : public platform::FileSystemWrapper {
 public:
  UnreadableFile(platform::FileSystem& target, std::string path)
      : FileSystemWrapper(target), path_(platform::LowerAscii(target.FullPath(path))) {}
  platform::Status ReadFile(const std::string& path, std::uint64_t limit,
                            std::vector<std::uint8_t>& bytes) override {
    if (platform::LowerAscii(FullPath(path)) == path_)
      return Error(platform::SysError::kAccessDenied);
    return target().ReadFile(path, limit, bytes);
  }

 private:
  std::string path_;
};

// --verify --report and --log: the check's counts and each path that is not as installed, by
// kind, spelled from the disk; a file that cannot be read is told apart from a missing one.
TEST(RunReport, TheCheckOfVerifyListsEachDifference) {
  TempDir tmp;
  fs::create_directories(tmp / "Vexon7");
  platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\Vexon7");
  platform::RecordingScreen screen;
  ASSERT_EQ(RunInstaller({disk, root, screen,
                          [](int exitCode) -> void { throw forms::ProcessExit{exitCode}; }}),
            0);
  // Four files of the tree, in the order of their names.
  std::vector<fs::path> tree;
  for (const auto& entry : fs::recursive_directory_iterator(tmp / "Vexon7/btn"))
    if (entry.is_regular_file()) tree.push_back(entry.path());
  std::sort(tree.begin(), tree.end());
  ASSERT_GE(tree.size(), 4u);
  const auto shown = [&](const fs::path& path) {
    std::string text = "d:\\" + fs::relative(path, tmp.path()).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  };
  const auto check = [&](platform::FileSystem& files) {
    RunRecord record(files, nullptr, "1.0");
    record.NotInstalling();
    record.SetFacts({"verify", {"--verify", "--report", "d:\\v.json"}, "z:\\i", "m", "u"});
    record.SetRoot(root.Folder());
    EXPECT_TRUE(record.OpenLog("d:\\v.log").ok());
    record.ReportTo("d:\\v.json");
    std::FILE* out = std::tmpfile();
    TreeCheck found;
    const int code = VerifyTree(files, root, /*strict=*/false, out, out, &found);
    std::fclose(out);
    record.Verified(found);
    EXPECT_EQ(record.Finish(code), code);
    return code;
  };

  // The tree as installed: a success, nothing listed.
  EXPECT_EQ(check(disk), 0);
  json r = ReadReport(tmp / "v.json");
  ExpectWholeReport(r);
  EXPECT_EQ(r["result"], "succeeded");
  EXPECT_EQ(r["mode"], "verify");
  EXPECT_EQ(r["checked"], PlannedFiles());
  EXPECT_EQ(r["right"], PlannedFiles());
  for (const char* list :
       {"missing_files", "different_files", "not_regular_files", "unreadable_files", "extra_files"})
    EXPECT_EQ(r[list], json::array()) << list;

  // One of each difference.
  fs::remove(tree[0]);
  WriteText(tree[1], "not the picture");
  fs::remove(tree[2]);
  ASSERT_EQ(::mkfifo(tree[2].c_str(), 0644), 0);
  WriteText(tree[0].parent_path() / "Thumbs.db", "x");
  UnreadableFile files(disk, shown(tree[3]));
  EXPECT_EQ(check(files), 1);
  r = ReadReport(tmp / "v.json");
  ExpectWholeReport(r);
  EXPECT_EQ(r["result"], "failed");
  EXPECT_EQ(r["exit_code"], 1);
  EXPECT_EQ(r["root"], "d:\\Vexon7");
  EXPECT_EQ(r["checked"], PlannedFiles());
  EXPECT_EQ(r["right"], PlannedFiles() - 4);
  EXPECT_EQ(r["missing_files"], json::array({shown(tree[0])}));
  EXPECT_EQ(r["different_files"], json::array({shown(tree[1])}));
  EXPECT_EQ(r["not_regular_files"], json::array({shown(tree[2])}));
  EXPECT_EQ(r["unreadable_files"], json::array({shown(tree[3])}));
  EXPECT_EQ(r["extra_files"], json::array({shown(tree[0].parent_path() / "Thumbs.db")}));
  for (const char* count : {"missing", "different", "not_regular", "unreadable", "extra"})
    EXPECT_EQ(r[count], 1) << count;
  const std::string error = r["error"];
  EXPECT_TRUE(error.starts_with("4 files not as installed: 1 missing, 1 different, ")) << error;

  const std::vector<std::string> lines = LogLines(tmp / "v.log");
  EXPECT_TRUE(Has(lines, "missing: " + shown(tree[0])));
  EXPECT_TRUE(Has(lines, "different: " + shown(tree[1])));
  EXPECT_TRUE(Has(lines, "not a regular file: " + shown(tree[2])));
  EXPECT_TRUE(Has(lines, "cannot be read: " + shown(tree[3]) + ": Access is denied."));
  EXPECT_TRUE(Has(lines, "extra: " + shown(tree[0].parent_path() / "Thumbs.db")));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("end: " + std::to_string(PlannedFiles()) + " checked, " +
                                       std::to_string(PlannedFiles() - 4) +
                                       " as installed, 1 missing, 1 different, 1 not a regular "
                                       "file, 1 cannot be read, 1 extra, "))
      << lines.back();
  EXPECT_TRUE(lines.back().ends_with(" s, exit code 1")) << lines.back();
}

// Plants something at the name of each of the first `plants` temporary files the report makes
// new, just before it is made, as another user could in a folder anyone may write in.
class PlantingFileSystem : public platform::FileSystemWrapper {
 public:
  PlantingFileSystem(platform::FileSystem& target, fs::path drive,
                     std::function<void(const fs::path&)> plant, int plants)
      : FileSystemWrapper(target),
        drive_(std::move(drive)),
        plant_(std::move(plant)),
        plants_(plants) {}
  platform::Status CreateFile(const std::string& path, bool mustBeNew,
                              std::unique_ptr<platform::File>& file) override {
    if (path.ends_with(".tmp")) {
      temporaries.push_back(path);
      if (planted_++ < plants_) {
        std::string host = path.substr(3);  // after "d:\"
        std::replace(host.begin(), host.end(), '\\', '/');
        plant_(drive_ / host);
      }
    }
    return target().CreateFile(path, mustBeNew, file);
  }
  std::vector<std::string> temporaries;  // the names tried

 private:
  fs::path drive_;
  std::function<void(const fs::path&)> plant_;
  int plants_;
  int planted_ = 0;
};

// The report's temporary file is made new under a name nobody can guess; whatever stands at a
// name tried (a link to a private file or leading nowhere, a hard link, a pipe, a file) is not
// written through, truncated or waited on: another name is tried, a few times, and then the
// report fails as a report that cannot be written does, the earlier report kept.
TEST(RunReport, TheTemporaryFileIsNeverWrittenThroughWhatStandsAtItsName) {
  struct Plant {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& victim)> make;
  };
  const Plant plants[] = {
      {"a link to a private file",
       [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
      {"a link leading nowhere",
       [](const fs::path& at, const fs::path& victim) {
         fs::create_symlink(victim.parent_path() / "none", at);
       }},
      {"a hard link to a private file",
       [](const fs::path& at, const fs::path& victim) { fs::create_hard_link(victim, at); }},
      {"a pipe nobody reads",
       [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a file", [](const fs::path& at, const fs::path&) { WriteText(at, "someone's"); }},
  };
  for (const Plant& plant : plants) {
    for (const int planted : {1, 3, 100}) {
      SCOPED_TRACE(testing::Message() << plant.name << " at " << planted << " names");
      TempDir tmp;
      fs::create_directories(tmp / "drop");
      fs::create_directories(tmp / "outside");
      const fs::path victim = tmp / "outside/private";
      WriteText(victim, "private");
      ::chmod(victim.c_str(), 0600);
      WriteText(tmp / "drop/r.json", "earlier report");
      platform::PosixFileSystem disk{{{'d', tmp.path().string()}}};
      PlantingFileSystem files(
          disk, tmp.path(), [&](const fs::path& at) { plant.make(at, victim); }, planted);
      std::vector<std::string> said;
      RunRecord record(files, [&](const std::string& text) { said.push_back(text); });
      record.ReportTo("d:\\drop\\r.json");
      const int code = record.Finish(0);

      EXPECT_EQ(ReadText(victim), "private");
      EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "outside/none")));
      // Each name tried is another, and none the old guessable one.
      const auto& names = files.temporaries;
      ASSERT_FALSE(names.empty());
      EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
      for (const std::string& name : names)
        EXPECT_NE(name, "d:\\drop\\r.json." + std::to_string(platform::ProcessId()) + ".tmp");
      // Only the planted names are left beside the report.
      const auto beside = static_cast<std::size_t>(
          std::distance(fs::directory_iterator(tmp / "drop"), fs::directory_iterator()));
      if (planted < static_cast<int>(names.size())) {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(said.empty());
        EXPECT_NE(ReadText(tmp / "drop/r.json").find("\"exit_code\": 0"), std::string::npos);
        EXPECT_EQ(beside, 1u + planted);
      } else {
        EXPECT_EQ(code, 1);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("r.json\" could not be written: "), std::string::npos) << said[0];
        EXPECT_EQ(ReadText(tmp / "drop/r.json"), "earlier report");
        EXPECT_EQ(beside, 1u + names.size());
      }
    }
  }
}

// Just before the report replaces its name, where that name leads is looked at again: a report
// whose folder came to be a folder of the tree during the run is not written over a picture.
TEST(RunReport, AReportWhoseNameCameToLeadIntoTheTreeIsNotWritten) {
  TempDir tmp;
  fs::create_directories(tmp / "vexon7/btn/erp");
  fs::create_directories(tmp / "elsewhere");
  WriteText(tmp / "vexon7/btn/erp/cliente1.bmp", "picture");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "reports");
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  const InstallRoot root = InstallRoot::FromDirectory("d:\\vexon7");
  const Result<void> allowed = CheckRecordPath(files, root, "d:\\reports\\cliente1.bmp", "report");
  EXPECT_TRUE(allowed);
  EXPECT_EQ(allowed.message(), "");
  std::vector<std::string> said;
  RunRecord record(files, [&](const std::string& text) { said.push_back(text); });
  record.ReportTo("d:\\reports\\cliente1.bmp");
  record.KeepReportOutOf(root);
  fs::remove(tmp / "reports");
  fs::create_directory_symlink(tmp / "vexon7/btn/erp", tmp / "reports");
  EXPECT_EQ(record.Finish(0), 1);
  EXPECT_EQ(ReadText(tmp / "vexon7/btn/erp/cliente1.bmp"), "picture");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("could not be written: it is inside the btn folder"), std::string::npos)
      << said[0];
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "vexon7/btn/erp"), {}), 1);
}

// A refused command line replaces the report it names: an earlier run's success does not stand
// for it. Everything was not attempted, for the reason given.
TEST(RunReport, ARefusedCommandLineReplacesAnEarlierReport) {
  TempDir tmp;
  WriteText(tmp / "r.json", "{\"exit_code\": 0}\n");
  platform::PosixFileSystem files{{{'d', tmp.path().string()}}};
  RunRecord record(files, nullptr, "9.9.9");
  record.NotInstalling();
  record.ReportTo("d:\\r.json");
  ASSERT_TRUE(record.OpenLog("d:\\run.log").ok());
  record.Refused("Unknown argument \"/BOGUS\".");
  EXPECT_EQ(record.Finish(2), 2);
  const std::string report = ReadText(tmp / "r.json");
  for (const char* part : {"\"exit_code\": 2\n", "\"written\": 0,", "\"version\": \"9.9.9\"",
                           "{\"sheet\": \"tbotoes\", \"state\": \"not run\", \"planned\": ",
                           "\"why\": \"Unknown argument \\\"/BOGUS\\\".\"}"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  const std::string log = ReadText(tmp / "run.log");
  EXPECT_NE(log.find("] refused: Unknown argument \"/BOGUS\".\n"), std::string::npos) << log;
  EXPECT_NE(log.find("] end: "), std::string::npos) << log;
  EXPECT_EQ(log.find("sheet "), std::string::npos) << log;
}

}  // namespace
}  // namespace varnel
