// The roll-up of a fleet's run reports. Each workstation writes its report into one folder
// (/REPORT=\\server\share\%COMPUTERNAME%.json); `instalador --summary FOLDER` reads every
// *.json there and prints one table, a row a report, then the totals by result and the
// machines to look at first; `--csv FILE` writes the same rows for a spreadsheet.
//
// Reports come from every version of the program and from every way a run can end: format 2
// (with `format` and `result`), format 1 (older versions: no `format`; the result follows from
// `exit_code`), `running` (a run that has not ended, or was killed), and files that are cut
// short, half copied, empty or not a report at all. Each of those is a row; one that cannot be
// read is a "damaged" row that says why. Nothing is installed, locked or shown in a window.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "platform/FileSystem.h"

namespace varnel {

// One report, as the roll-up shows it.
struct ReportRow {
  std::string file;     // the report's file name in the folder
  std::string machine;  // the report's `machine`, else the file name without ".json"
  // The report's `result` as written ("succeeded", "failed", "busy", "refused", "restart
  // needed", "running", or a word of a later version), or "damaged".
  std::string result;
  // The counts; none where the report gives none (a damaged one).
  std::optional<std::uint64_t> written, alreadyRight, failed, notAttempted, atRestart;
  std::string started, ended, version;
  // Why the run did not succeed (the report's first reason), or why the report cannot be read.
  std::string error;
  std::optional<long long> exitCode;
};

// The result of a report that cannot be read.
inline constexpr char kDamaged[] = "damaged";
// A report longer than this is not read (one run's report is a few kilobytes; one of an old
// version that lists every failed file, a few megabytes).
inline constexpr std::uint64_t kLargestReport = 16u << 20;

// A report's row from its bytes; `fileName` names the machine of a report that names none.
ReportRow ReadReport(const std::string& fileName, std::string_view bytes);

// Every report (a name ending in ".json", in any letter case) in `folder`, in the order of
// their machines' names. A message for the user in their place when the folder is missing or
// cannot be listed, or holds no report.
Result<std::vector<ReportRow>> ReadReports(platform::FileSystem& files, const std::string& folder);

// Whether the machine's last run succeeded ("running" and "restart needed" have not).
bool Succeeded(const ReportRow& row);

// The printed roll-up: the table, the totals by result, the machines to look at first.
std::string SummaryText(const std::vector<ReportRow>& rows, const std::string& folder);
// The table's rows for a spreadsheet: UTF-8 with a byte order mark (which spreadsheet programs
// read as "this is UTF-8"), RFC 4180 quoting, CRLF line ends, and the error and the report's
// file name in two more columns. A text that a spreadsheet would take for a formula (starting
// with =, +, - or @) is written with an apostrophe before it.
std::string SummaryCsv(const std::vector<ReportRow>& rows);

// --summary FOLDER [--csv FILE]: the roll-up on `out`, problems on `err`; the CSV file is
// written new beside its name and then put in its place. Returns 0 when every report says its
// run succeeded, else 1 (also when the folder holds no report or the CSV file cannot be
// written).
int Summarize(platform::FileSystem& files, const std::string& folder,
              const std::optional<std::string>& csv, std::FILE* out, std::FILE* err);

}  // namespace varnel
