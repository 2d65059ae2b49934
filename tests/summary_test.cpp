// The roll-up of a fleet's reports (--summary): each kind of report a folder can hold, from
// every version and every way a run can end, damaged ones included; the printed table and its
// totals; the CSV file; the exit code; and the command lines that ask for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Summary.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/TempDir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteText;

// The reports here are made up, and their counts are numbers of their own (5,000 files a run):
// the roll-up shows what each machine's report says, whatever version wrote it, and never
// compares it with this build's catalogue.

// A format-2 report as the program writes it.
std::string Report(const std::string& machine, const std::string& result, int written,
                   int alreadyRight, int failed, int notAttempted, int atRestart,
                   const std::string& error = "", const std::string& ended = "") {
  // planned is the sum of the five counts, as in the program's own reports; for example, 4999
  // written and 1 failed give 5000.
  const int planned = written + alreadyRight + failed + notAttempted + atRestart;
  // Texts are spliced raw into JSON strings, so callers pass them already escaped. A source
  // literal "\\\\" is two backslashes in the JSON, which the reader decodes to one.
  return "{\n  \"format\": 2,\n  \"result\": \"" + result + "\",\n  \"error\": \"" + error +
         "\",\n  \"machine\": \"" + machine +
         "\",\n  \"user\": \"ana\",\n  \"program\": {\"path\": \"C:\\\\x\\\\instalador.exe\", "
         "\"version\": \"0.3.0\"},\n  \"arguments\": [\"/VERYSILENT\"],\n  \"mode\": \"install\",\n"
         "  \"duration\": 12.3,\n  \"version\": \"0.3.0\",\n  \"root\": \"C:\\\\vexon7\",\n"
         "  \"started\": \"2025-05-02T10:00:00-03:00\",\n  \"ended\": \"" +
         ended + "\",\n  \"planned\": " + std::to_string(planned) +
         ",\n  \"written\": " + std::to_string(written) +
         ",\n  \"already_right\": " + std::to_string(alreadyRight) +
         ",\n  \"failed\": " + std::to_string(failed) +
         ",\n  \"not_attempted\": " + std::to_string(notAttempted) +
         ",\n  \"at_restart\": " + std::to_string(atRestart) +
         ",\n  \"at_restart_files\": [],\n  \"written_files\": [],\n  \"sheets\": [],\n"
         "  \"failures\": [],\n  \"exit_code\": 0\n}\n";
}

// A format-1 report, as versions before the roll-up wrote it.
std::string OldReport(int written, int failed, int notAttempted, int exitCode,
                      const std::string& failures = "", const std::string& sheets = "") {
  // A format-1 report has no "format", "result" or "machine" field. The reader takes the result
  // from exit_code and the machine from the file name, and planned is written+failed+notAttempted.
  return "{\n  \"version\": \"0.2.0\",\n  \"root\": \"C:\\\\vexon7\",\n  \"started\": "
         "\"2025-04-01T08:00:00-03:00\",\n  \"ended\": \"2025-04-01T08:01:00-03:00\",\n"
         "  \"planned\": " +
         std::to_string(written + failed + notAttempted) +
         ",\n  \"written\": " + std::to_string(written) +
         ",\n  \"already_right\": 0,\n  \"failed\": " + std::to_string(failed) +
         ",\n  \"not_attempted\": " + std::to_string(notAttempted) + ",\n  \"sheets\": [" + sheets +
         "],\n  \"failures\": [" + failures + "],\n  \"exit_code\": " + std::to_string(exitCode) +
         "\n}\n";
}

// Runs ReadReport over each case and checks every field of the row: result, machine, file, counts,
// error and Succeeded.
TEST(Summary, ReadsEveryKindOfReport) {
  const std::string running = Report("PDV-7", "running", 0, 0, 0, 0, 0);
  // 200,000 opening brackets, then as many closing ones: a well-formed array nested extremely
  // deep. The expected row is damaged, naming an array, not a crash.
  const std::string nested = std::string(200000, '[') + std::string(200000, ']');
  struct Case {
    const char* what;
    std::string file;
    std::string bytes;
    std::string result;
    std::string machine;
    // written and atRestart are optional. They are empty where the report is damaged or the field
    // is null or absent, and 0 where the field holds 0.
    std::optional<std::uint64_t> written;
    std::optional<std::uint64_t> atRestart;
    // Only a fragment is matched, because damaged rows wrap it with the file name and an
    // explanation.
    std::string error;  // a part of the row's error
  };
  // Used for the optional fields that must be empty.
  const std::optional<std::uint64_t> none;
  const Case cases[] = {
      {"format 2, succeeded", "a.json", Report("PDV-1", "succeeded", 5000, 0, 0, 0, 0), "succeeded",
       "PDV-1", 5000, 0, ""},
      {"format 2, failed", "b.json",
       Report("PDV-2", "failed", 4999, 0, 1, 0, 0, "Cannot write c:\\\\vexon7\\\\x.bmp"), "failed",
       "PDV-2", 4999, 0, "Cannot write c:\\vexon7\\x.bmp"},
      {"format 2, busy", "c.json",
       Report("PDV-3", "busy", 0, 0, 0, 5000, 0, "Another installation"), "busy", "PDV-3", 0, 0,
       "Another installation"},
      {"format 2, refused", "d.json", Report("PDV-4", "refused", 0, 0, 0, 5000, 0, "Give /DIR="),
       "refused", "PDV-4", 0, 0, "Give /DIR="},
      {"format 2, restart needed", "e.json", Report("PDV-5", "restart needed", 4999, 0, 0, 0, 1),
       "restart needed", "PDV-5", 4999, 1, ""},
      {"format 2, running", "f.json", running, "running", "PDV-7", 0, 0, ""},
      {"running, with null for what is not known yet", "f2.json",
       "{\"format\": 2, \"result\": \"running\", \"machine\": \"PDV-7\", \"ended\": null, "
       "\"exit_code\": null, \"written\": null, \"error\": null}",
       "running", "PDV-7", none, none, ""},
      {"a result of a later version, shown as it is", "g.json",
       Report("PDV-8", "cancelled", 10, 0, 0, 9393, 0), "cancelled", "PDV-8", 10, 0, ""},
      {"no machine: the file's name", "PDV-9.JSON", Report("", "succeeded", 1, 4999, 0, 0, 0),
       "succeeded", "PDV-9", 1, 0, ""},
      {"a later format, read as format 2", "h.json",
       "{\"format\": 3, \"result\": \"succeeded\", \"machine\": \"PDV-10\", \"written\": 5, "
       "\"new_field\": {\"x\": [1, 2]}}",
       "succeeded", "PDV-10", 5, none, ""},
      {"a byte order mark before the object", "i.json",
       "\xEF\xBB\xBF" + Report("PDV-11", "succeeded", 5000, 0, 0, 0, 0), "succeeded", "PDV-11",
       5000, 0, ""},
      {"format 1, succeeded", "PDV-20.json", OldReport(5000, 0, 0, 0), "succeeded", "PDV-20", 5000,
       0, ""},
      {"format 1, failed: the first failure says why", "PDV-21.json",
       OldReport(99, 1, 4900, 1,
                 "{\"file\": \"C:\\\\vexon7\\\\btn\\\\cliente1.bmp\", \"picture\": \"p\", "
                 "\"reason\": \"Access is denied.\"}"),
       "failed", "PDV-21", 99, 0, "C:\\vexon7\\btn\\cliente1.bmp: Access is denied."},
      {"format 1, failed: else the sheet that stopped", "PDV-22.json",
       OldReport(0, 0, 5000, 1, "", "{\"sheet\": \"tbotoes\", \"why\": \"Disk full.\"}"), "failed",
       "PDV-22", 0, 0, "Disk full."},
      {"format 1, exit code 3010", "PDV-23.json", OldReport(5000, 0, 0, 3010), "restart needed",
       "PDV-23", 5000, 0, "exit code 3010"},
      // Damaged: a row that says why, never a crash.
      {"cut short", "j.json", running.substr(0, running.size() / 2), "damaged", "j", none, none,
       "cut short"},
      {"an empty file", "k.json", "", "damaged", "k", none, none, "an empty file"},
      {"spaces only", "k2.json", " \n\n", "damaged", "k2", none, none, "cut short"},
      {"not an object", "l.json", "[1, 2, 3]", "damaged", "l", none, none, "an array"},
      {"a string", "l2.json", "\"succeeded\"", "damaged", "l2", none, none, "a text"},
      {"not JSON", "m.json", "result: succeeded", "damaged", "m", none, none, "not JSON"},
      {"a count as a text", "n.json",
       "{\"format\": 2, \"result\": \"succeeded\", \"written\": \"5000\"}", "damaged", "n", none,
       none, "\"written\" is a text"},
      {"a negative count", "n2.json", "{\"format\": 2, \"result\": \"failed\", \"failed\": -1}",
       "damaged", "n2", none, none, "\"failed\" is negative"},
      {"a fractional count", "n3.json",
       "{\"format\": 2, \"result\": \"failed\", \"not_attempted\": 1.5}", "damaged", "n3", none,
       none, "\"not_attempted\" is a fractional number"},
      {"a result that is no text", "o.json", "{\"format\": 2, \"result\": 0}", "damaged", "o", none,
       none, "\"result\" is a number"},
      {"a machine that is no text", "o2.json",
       "{\"format\": 2, \"result\": \"succeeded\", \"machine\": [\"PDV\"]}", "damaged", "o2", none,
       none, "\"machine\" is an array"},
      {"format 2 without a result", "p.json", "{\"format\": 2, \"written\": 3}", "damaged", "p",
       none, none, "no \"result\""},
      {"an empty result", "p2.json", "{\"format\": 2, \"result\": \"\"}", "damaged", "p2", none,
       none, "\"result\" is empty"},
      {"a format that is no number", "q.json", "{\"format\": \"2\", \"result\": \"succeeded\"}",
       "damaged", "q", none, none, "\"format\" is a text"},
      {"format null: format 1", "q3.json", "{\"format\": null, \"exit_code\": 0}", "succeeded",
       "q3", none, 0, ""},
      {"format 0", "q2.json", "{\"format\": 0, \"result\": \"succeeded\"}", "damaged", "q2", none,
       none, "\"format\" is 0"},
      {"an object that is no report", "r.json", "{\"name\": \"x\"}", "damaged", "r", none, none,
       "no \"exit_code\""},
      {"format 1 with an exit code as a text", "r2.json", "{\"exit_code\": \"0\"}", "damaged", "r2",
       none, none, "\"exit_code\" is a text"},
      {"bytes that are not UTF-8", "s.json",
       "{\"format\": 2, \"result\": \"succeeded\", \"machine\": \"PDV-\xFF\xFE\"}", "damaged", "s",
       none, none, "not UTF-8 text"},
      {"bytes of zero in place of the text", "s2.json", std::string(64, '\0'), "damaged", "s2",
       none, none, "bytes of zero (from byte 1)"},
      {"bytes of zero after a part of the text", "s3.json",
       running.substr(0, 100) + std::string(4096, '\0'), "damaged", "s3", none, none,
       "bytes of zero (from byte 101)"},
      {"nested two hundred thousand deep", "t.json", nested, "damaged", "t", none, none,
       "an array"},
      {"nested too deep, and cut", "t2.json", std::string(100000, '{'), "damaged", "t2", none, none,
       "not JSON"},
  };
  // For damaged rows and format-1 reports, machine falls back to the file name without its
  // extension. "j.json" gives "j"; "PDV-9.JSON" gives "PDV-9", with the extension matched whatever
  // its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ReadReport takes only the name and the bytes, so every case runs without touching a file
    // system.
    const ReportRow row = ReadReport(c.file, c.bytes);
    EXPECT_EQ(row.result, c.result);
    EXPECT_EQ(row.machine, c.machine);
    EXPECT_EQ(row.file, c.file);
    EXPECT_EQ(row.written, c.written);
    EXPECT_EQ(row.atRestart, c.atRestart);
    // An empty expected error means the row must carry no error at all; otherwise only the
    // fragment must appear.
    if (c.error.empty())
      EXPECT_EQ(row.error, "");
    else
      EXPECT_NE(row.error.find(c.error), std::string::npos) << row.error;
    // Succeeded holds for "succeeded" alone, so "restart needed", "running", "cancelled" and
    // "damaged" rows all count as not succeeded.
    EXPECT_EQ(Succeeded(row), c.result == "succeeded");
  }
}

// The text and the exit code of Summarize.
struct Rolled {
  int code = -1;
  std::string out, err;
};

// Runs Summarize with both output streams captured in memory, and returns its exit code and both
// texts.
Rolled Roll(const std::string& folder, const std::optional<std::string>& csv = std::nullopt) {
  platform::PosixFileSystem files;
  char* outText = nullptr;
  char* errText = nullptr;
  std::size_t outSize = 0, errSize = 0;
  // open_memstream gives FILE streams that write into buffers it allocates, so everything
  // Summarize prints can be compared in full.
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  Rolled rolled;
  rolled.code = Summarize(files, folder, csv, out, err);
  // The buffer pointers and sizes are only final once the streams are closed, so the strings are
  // filled after fclose. The buffers are then released with free, as open_memstream requires.
  std::fclose(out);
  std::fclose(err);
  rolled.out.assign(outText, outSize);
  rolled.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return rolled;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // Splits on '\n' only. A final newline adds no empty last line, because the loop ends when at
  // reaches the size; a blank line inside the text gives an empty entry.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Read in binary, so the CSV's byte order mark and CRLF line ends are compared exactly as written.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder as a fleet leaves it: reports of every kind, a folder and a huge file named like
// reports, and files that are no reports at all.
TEST(Summary, RollsUpAFolder) {
  TempDir tmp;
  const fs::path folder = tmp / "reports";
  // A directory named x.json must become a damaged row, "a folder, not a file", not be skipped;
  // looked[5] checks this.
  fs::create_directories(folder / "x.json");
  WriteText(folder / "PDV-001.json",
            Report("PDV-001", "succeeded", 5000, 0, 0, 0, 0, "", "2025-05-02T10:01:00-03:00"));
  WriteText(folder / "PDV-002.json", Report("PDV-002", "succeeded", 0, 5000, 0, 0, 0));
  WriteText(folder / "PDV-003.json",
            Report("PDV-003", "failed", 4999, 0, 1, 0, 0, "Cannot write cliente1.bmp"));
  WriteText(folder / "PDV-004.json", Report("PDV-004", "restart needed", 4999, 0, 0, 0, 1));
  WriteText(folder / "PDV-005.json", Report("PDV-005", "running", 0, 0, 0, 0, 0));
  WriteText(folder / "PDV-006.json", OldReport(5000, 0, 0, 0));
  WriteText(folder / "PDV-007.json", "{\"format\": 2, \"result\": \"succ");
  WriteText(folder / "PDV-008.json", Report("PDV-008", "busy", 0, 0, 0, 5000, 0, "held"));
  // Not reports: the report writer's temporary file, notes, a CSV file of an earlier roll-up.
  WriteText(folder / "PDV-009.json.0123abcd.tmp", "{");
  WriteText(folder / "notes.txt", "x");
  WriteText(folder / "fleet.csv", "machine\r\n");
  // A file of 17 MiB (sparse: it costs nothing) is not read.
  { std::ofstream(folder / "huge.json"); }
  // 17 << 20 bytes is 17 MiB. resize_file leaves the file sparse, and the roll-up must mark it
  // damaged as too large without reading it.
  fs::resize_file(folder / "huge.json", (17u << 20));

  const Rolled rolled = Roll(folder.string());
  // An error exit because not every machine succeeded. Problems found in reports go to the printed
  // table, so err stays empty.
  EXPECT_EQ(rolled.code, kExitError);
  EXPECT_EQ(rolled.err, "");
  const std::vector<std::string> lines = Lines(rolled.out);
  ASSERT_GE(lines.size(), 3u);
  // lines[1] is not checked; the column header is lines[2] and the rows take lines[3] to
  // lines[12].
  EXPECT_NE(lines[0].find("10 reports in "), std::string::npos) << rolled.out;
  EXPECT_EQ(lines[2],
            "machine  result          written  already right  failed  not attempted  at restart  "
            "ended                      version");
  // Rows in the order of the machines' names; numbers to the right of their columns.
  EXPECT_EQ(lines[3],
            "huge     damaged               -              -       -              -           -  "
            "-                          -");
  // Rows sort by machine name whatever the case: "huge" comes before "PDV-001" although 'h'
  // follows 'P' in ASCII. With "x" last, the 10 rows end at lines[12].
  EXPECT_EQ(lines[4],
            "PDV-001  succeeded          5000              0       0              0           0  "
            "2025-05-02T10:01:00-03:00  0.3.0");
  // PDV-006 is the format-1 report: its machine comes from the file name and its result from exit
  // code 0. The 7th row, after huge and PDV-001 to PDV-005, puts it at lines[9].
  EXPECT_EQ(lines[9].substr(0, 32), "PDV-006  succeeded          5000");
  EXPECT_EQ(lines[12].substr(0, 16), "x        damaged");

  // Totals come in a fixed order of results, not sorted by count or name. succeeded is PDV-001,
  // PDV-002 and PDV-006; damaged is PDV-007, huge and x; the six lines add up to 10. The block
  // ends at a blank line.
  const std::string totals = rolled.out.substr(rolled.out.find("Totals by result:"));
  EXPECT_EQ(totals.substr(0, totals.find("\n\n")),
            "Totals by result:\n"
            "  succeeded       3\n"
            "  failed          1\n"
            "  busy            1\n"
            "  damaged         3\n"
            "  restart needed  1\n"
            "  running         1");
  // Failures of every kind first, then the restart, then the run with no end.
  const std::string look = rolled.out.substr(rolled.out.find("The machines to look at first"));
  const std::vector<std::string> looked = Lines(look);
  // The header plus seven machines: every row except the three that succeeded.
  ASSERT_EQ(looked.size(), 8u) << look;
  EXPECT_EQ(looked[0], "The machines to look at first (7):");
  // The failed and busy rows end with the report's own error text, after the result.
  EXPECT_EQ(looked[1], "  PDV-003  failed: Cannot write cliente1.bmp");
  EXPECT_EQ(looked[2], "  PDV-008  busy: held");
  // The damaged rows keep the machine-name order (huge, PDV-007, x) and name the file before the
  // reason. The size limit itself is not checked.
  EXPECT_EQ(looked[3].substr(0, 43), "  huge     damaged: huge.json: larger than ");
  // Only the start is checked; the CSV test shows the full text goes on to say where the report
  // ends.
  EXPECT_EQ(looked[4].substr(0, 49), "  PDV-007  damaged: PDV-007.json: cut short: the ");
  EXPECT_EQ(looked[5], "  x        damaged: x.json: a folder, not a file");
  // at_restart of 1 gives the singular "1 file".
  EXPECT_EQ(looked[6], "  PDV-004  restart needed: 1 file waits for the next restart");
  // A report without an end time shows its start time instead.
  EXPECT_EQ(looked[7].substr(0, 62),
            "  PDV-005  running: started 2025-05-02T10:00:00-03:00, no end ");
}

TEST(Summary, SucceedsOnlyWhenEveryMachineSucceeded) {
  TempDir tmp;
  const fs::path folder = tmp / "reports";
  fs::create_directories(folder);
  WriteText(folder / "a.json", Report("a", "succeeded", 5000, 0, 0, 0, 0));
  // A format-1 report with exit code 0 counts as a success too, so reports from older versions do
  // not stop the done exit code.
  WriteText(folder / "b.json", OldReport(5000, 0, 0, 0));
  Rolled rolled = Roll(folder.string());
  EXPECT_EQ(rolled.code, kExitDone) << rolled.out;
  EXPECT_NE(rolled.out.find("\nEvery machine succeeded.\n"), std::string::npos) << rolled.out;
  // Neither a restart still to come nor a run that has not ended is a success.
  for (const char* result : {"restart needed", "running"}) {
    SCOPED_TRACE(result);
    // c.json is overwritten each round, so exactly one machine fails to succeed each time.
    WriteText(folder / "c.json", Report("c", result, 5000, 0, 0, 0, 0));
    rolled = Roll(folder.string());
    EXPECT_EQ(rolled.code, kExitError);
    EXPECT_NE(rolled.out.find("The machines to look at first (1):\n  c  " + std::string(result)),
              std::string::npos)
        << rolled.out;
  }
}

TEST(Summary, NoReportsToRead) {
  TempDir tmp;
  fs::create_directories(tmp / "empty");
  fs::create_directories(tmp / "other");
  WriteText(tmp / "other" / "notes.txt", "x");
  // A report file given where the folder should be.
  WriteText(tmp / "file.json", Report("a", "succeeded", 1, 0, 0, 0, 0));
  struct Case {
    fs::path folder;
    std::string message;
  };
  const Case cases[] = {
      {tmp / "missing", "There is no folder \""},
      {tmp / "missing" / "deeper", "There is no folder \""},
      {tmp / "empty", "No reports in \""},
      {tmp / "other", "No reports in \""},
      {tmp / "file.json", "is a file, not a folder of reports."},
  };
  // Each case is refused before anything is printed: out stays empty, and the message goes to err
  // with the error exit code. "missing/deeper" checks a missing parent folder as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const Rolled rolled = Roll(c.folder.string());
    EXPECT_EQ(rolled.code, kExitError);
    EXPECT_EQ(rolled.out, "");
    EXPECT_NE(rolled.err.find(c.message), std::string::npos) << rolled.err;
  }
}

TEST(Summary, CsvHoldsTheSameRowsQuoted) {
  TempDir tmp;
  const fs::path folder = tmp / "reports";
  fs::create_directories(folder);
  // The escaped machine name reads as PDV, "caixa" 1 and holds a comma and quotes. The error holds
  // a JSON newline escape.
  WriteText(folder / "a.json",
            Report("PDV, \\\"caixa\\\" 1", "failed", 1, 2, 3, 4, 0, "line one\\nline two"));
  // A machine name starting with '=' would be taken as a formula by a spreadsheet; the expected
  // CSV gives it a leading apostrophe.
  WriteText(folder / "b.json", Report("=HYPERLINK(\\\"x\\\")", "succeeded", 5000, 0, 0, 0, 0));
  WriteText(folder / "c.json", "[");
  const fs::path csv = tmp / "fleet.csv";
  // A file already at the CSV path must be replaced whole, not appended to.
  WriteText(csv, "an older table, replaced");
  const Rolled rolled = Roll(folder.string(), csv.string());
  EXPECT_EQ(rolled.code, kExitError);
  EXPECT_NE(rolled.out.find("The same rows, for a spreadsheet: "), std::string::npos);
  // The expected CSV begins with a UTF-8 byte order mark and ends lines with CRLF. Quotes inside
  // quoted fields are doubled, and the error's newline becomes a space. It adds error and file
  // columns that the printed table lacks. Rows keep the same case-blind order by machine.
  EXPECT_EQ(Read(csv),
            "\xEF\xBB\xBF"
            "machine,result,written,already right,failed,not attempted,at restart,ended,version,"
            "error,file\r\n"
            "\"'=HYPERLINK(\"\"x\"\")\",succeeded,5000,0,0,0,0,,0.3.0,,b.json\r\n"
            "c,damaged,,,,,,,,\"c.json: cut short: the text ends after 1 byte, inside the report "
            "(a copy not finished, or a run stopped while writing it)\",c.json\r\n"
            "\"PDV, \"\"caixa\"\" 1\",failed,1,2,3,4,0,,0.3.0,line one line two,a.json\r\n");
  // Nothing is left beside it.
  std::vector<std::string> names;
  // Only fleet.csv and the reports folder may remain; any temporary file used to write the CSV
  // must be gone.
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fleet.csv", "reports"}));
}

TEST(Summary, CsvThatCannotBeWritten) {
  TempDir tmp;
  const fs::path folder = tmp / "reports";
  fs::create_directories(folder);
  WriteText(folder / "a.json", Report("a", "succeeded", 5000, 0, 0, 0, 0));
  // The folder at taken.csv has an entry inside, so no file can take its place.
  fs::create_directories(tmp / "taken.csv" / "inside");
  struct Case {
    fs::path csv;
    std::string message;
    bool tablePrinted;
  };
  const Case cases[] = {
      // A folder stands at its name: the table is printed, the file is not written.
      {tmp / "taken.csv", "The table could not be written to \"", true},
      {tmp / "missing" / "fleet.csv", "The table could not be written to \"", true},
      // A name the next roll-up would read as a report is refused before anything is read.
      {folder / "fleet.json", "would be taken for a report", false},
      {tmp / "fleet.JSON", "would be taken for a report", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    const Rolled rolled = Roll(folder.string(), c.csv.string());
    EXPECT_EQ(rolled.code, kExitError);
    EXPECT_NE(rolled.err.find(c.message), std::string::npos) << rolled.err;
    // tablePrinted tells the two kinds of failure apart. A CSV write that fails comes after the
    // table is printed; a refused .json name stops everything before any report is read. The row
    // is padded to the machine column's width.
    EXPECT_EQ(rolled.out.find("\na        succeeded") != std::string::npos, c.tablePrinted)
        << rolled.out;
  }
  // The folder in the CSV's way keeps its contents after the failed write.
  EXPECT_TRUE(fs::is_directory(tmp / "taken.csv" / "inside"));
  // The refused name was never created, and the reports folder still holds only a.json.
  EXPECT_FALSE(fs::exists(folder / "fleet.json"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  // Besides reports, only .csv names remain in tmp: the folder taken.csv. So the "missing" folder
  // was never created, and no temporary file was left.
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    EXPECT_EQ(entry.path().extension(), entry.path().filename() == "reports" ? "" : ".csv");
}

// A report cannot break the table's lines or speak to the terminal.
TEST(Summary, TextsOfReportsStayOnTheirLine) {
  TempDir tmp;
  const fs::path folder = tmp / "reports";
  fs::create_directories(folder);
  // JSON escapes put an ESC, a newline, a CR and U+0085 into the machine name and the error text.
  WriteText(folder / "a.json",
            Report("PDV\\u001b[2J\\nX", "failed", 1, 0, 1, 0, 0, "two\\r\\nlines\\u0085"));
  // A file name with the byte 0xFF, which is not valid UTF-8.
  WriteText(folder / "b\xFF.json", "{");
  const Rolled rolled = Roll(folder.string());
  // None of these characters reaches the output.
  EXPECT_EQ(rolled.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(rolled.out.find('\r'), std::string::npos);
  EXPECT_EQ(rolled.out.find("\xC2\x85"), std::string::npos);
  // ESC and U+0085 become U+FFFD (bytes EF BF BD), and each of CR and newline becomes one space:
  // "two\r\nlines" gives "two  lines".
  EXPECT_NE(rolled.out.find("PDV\xEF\xBF\xBD[2J X  failed: two  lines\xEF\xBF\xBD\n"),
            std::string::npos)
      << rolled.out;
  // The bad byte in the file name shows as U+FFFD in both the machine column and the file name of
  // the damaged row.
  EXPECT_NE(rolled.out.find("\n  b\xEF\xBF\xBD         damaged: b\xEF\xBF\xBD.json: cut short"),
            std::string::npos)
      << rolled.out;
}

TEST(Summary, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    std::string folder;
    std::optional<std::string> csv;
  };
  const Case cases[] = {
      {{"--summary", "\\\\server\\share"}, true, "\\\\server\\share", std::nullopt},
      {{"--summary=reports", "--csv", "fleet.csv"}, true, "reports", "fleet.csv"},
      {{"--csv=fleet.csv", "--summary", "reports"}, true, "reports", "fleet.csv"},
      {{"--summary", "reports", "--silent"}, true, "reports", std::nullopt},
      {{"--summary"}, false, "", std::nullopt},
      {{"--summary="}, false, "", std::nullopt},
      {{"--summary", "reports", "--csv"}, false, "", std::nullopt},
      {{"--csv", "fleet.csv"}, false, "", std::nullopt},
      {{"--verify", "--csv", "fleet.csv"}, false, "", std::nullopt},
      {{"--summary", "reports", "--verify"}, false, "", std::nullopt},
      {{"--list", "--summary", "reports"}, false, "", std::nullopt},
      {{"--summary", "reports", "--root", "c:\\vexon7"}, false, "", std::nullopt},
      {{"--summary", "reports", "/DIR=c:\\vexon7"}, false, "", std::nullopt},
      {{"--summary", "reports", "--log", "x.log"}, false, "", std::nullopt},
      {{"--summary", "reports", "--wait", "5"}, false, "", std::nullopt},
      {{"--summary", "reports", "--repair"}, false, "", std::nullopt},
      {{"--summary", "reports", "--report", "x.json"}, false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DescribeArguments(c.args));
    // A refusal must carry a non-empty message. An accepted command line must give summary mode
    // with the folder and optional CSV path, whichever order or "=" form is used.
    const Result<Options> options = ParseOptions(c.args);
    const std::string& error = options.message();
    ASSERT_EQ(options.ok(), c.valid) << error;
    if (!options) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->mode, Mode::kSummary);
    EXPECT_EQ(options->summary, c.folder);
    EXPECT_EQ(options->csv, c.csv);
  }
  // A /D= folder followed by --summary is refused as any option there.
  const Result<Options> refused = ParseOptions({"/D=c:\\a", "--summary", "x"});
  // A /D= folder accepts no option after it, and the message names "--summary" as the one that
  // follows.
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.message().find("\"--summary\" follows it"), std::string::npos)
      << refused.message();
}

}  // namespace
}  // namespace varnel
