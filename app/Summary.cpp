#include "app/Summary.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/Options.h"
#include "platform/System.h"
#include "platform/Text.h"

namespace varnel {

namespace {

using nlohmann::json;

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Whether `name` ends in ".json", in any letter case.
bool IsReportName(std::string_view name) {
  constexpr std::string_view kSuffix = ".json";
  return name.size() >= kSuffix.size() &&
         platform::EqualsIgnoreAsciiCase(name.substr(name.size() - kSuffix.size()), kSuffix);
}

std::string WithoutJson(const std::string& name) {
  return IsReportName(name) ? name.substr(0, name.size() - 5) : name;
}

// A text as one line of a table: bytes that are not UTF-8 become U+FFFD, and so do control
// characters (tabs and line breaks become spaces), so that a report cannot break the table's
// lines or send a terminal its own escape sequences.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = platform::Utf8SequenceLength(text, at);
    const auto first = static_cast<unsigned char>(text[at]);
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    if (length == 1 && (first < 0x20 || first == 0x7F)) {
      out += first == '\t' || first == '\n' || first == '\r' ? " " : kReplacement;
    } else if (length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      out += kReplacement;  // a C1 control character
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out;
}

// How many characters a terminal shows for a UTF-8 text (one a code point).
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// At most `limit` characters of a text, "..." standing for the rest.
std::string Shortened(const std::string& text, std::size_t limit) {
  if (Width(text) <= limit) return text;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == limit) break;
  }
  return text.substr(0, at) + "...";
}

const char* TypeName(const json& value) {
  if (value.is_number_float()) return "a fractional number";
  if (value.is_number_integer()) return "a number";
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a text";
    case json::value_t::boolean:
      return "true or false";
    default:
      return "something else";
  }
}

// Reads a report's fields; the first field of the wrong type is kept as the report's problem.
// A field that is null is taken as missing (a report written when a run starts may know no
// end or exit code yet).
class Fields {
 public:
  explicit Fields(const json& report) : report_(report) {}
  const std::string& problem() const { return problem_; }

  // A text field; empty when missing.
  std::string Text(const char* name) {
    const auto found = report_.find(name);
    if (found == report_.end() || found->is_null()) return {};
    if (!found->is_string()) {
      Wrong(name, *found, "a text");
      return {};
    }
    return found->get<std::string>();
  }
  // A count: a whole number, not negative; none when missing.
  std::optional<std::uint64_t> Count(const char* name) {
    const auto found = report_.find(name);
    if (found == report_.end() || found->is_null()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer())
      Problem("the field \"" + std::string(name) + "\" is negative");
    else
      Wrong(name, *found, "a whole number");
    return std::nullopt;
  }
  std::optional<long long> Integer(const char* name) {
    const auto found = report_.find(name);
    if (found == report_.end() || found->is_null()) return std::nullopt;
    if (found->is_number_integer() && !found->is_number_unsigned()) return found->get<long long>();
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
      return static_cast<long long>(found->get<std::uint64_t>());
    Wrong(name, *found, "a whole number");
    return std::nullopt;
  }
  void Problem(std::string text) {
    if (problem_.empty()) problem_ = std::move(text);
  }

 private:
  void Wrong(const char* name, const json& value, const char* wanted) {
    Problem("the field \"" + std::string(name) + "\" is " + TypeName(value) + ", not " + wanted);
  }
  const json& report_;
  std::string problem_;
};

ReportRow Damaged(ReportRow row, std::string why) {
  row.result = kDamaged;
  row.error = std::move(why);
  row.written = row.alreadyRight = row.failed = row.notAttempted = row.atRestart = std::nullopt;
  row.started.clear();
  row.ended.clear();
  row.version.clear();
  row.exitCode.reset();
  return row;
}

// Why the parser refused the bytes, in the user's words.
std::string ParseProblem(const json::parse_error& error, std::size_t size) {
  std::string text = error.what();
  // "[json.exception.parse_error.101] parse error at line 3, column 4: ..." without its tag.
  if (text.starts_with('[')) {
    if (const std::size_t end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  if (text.find("unexpected end of input") != std::string::npos || error.byte > size)
    return "cut short: the text ends after " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") +
           ", inside the report (a copy not finished, or a run stopped while writing it)";
  if (text.find("UTF-8") != std::string::npos) return "not UTF-8 text: " + text;
  return "not JSON: " + text;
}

// Format 1 has no result or error: they follow from the exit code and the failures.
void ReadFormatOne(const json& report, Fields& fields, ReportRow& row) {
  row.exitCode = fields.Integer("exit_code");
  if (!fields.problem().empty()) return;
  if (!row.exitCode) {
    fields.Problem("it has no \"format\" and no \"exit_code\": not a report of this program");
    return;
  }
  row.result = *row.exitCode == 0      ? "succeeded"
               : *row.exitCode == 3010 ? "restart needed"
                                       : "failed";
  row.atRestart = 0;
  if (*row.exitCode == 0) return;
  // The first failed file, else the first sheet that stopped, says why.
  if (const auto failures = report.find("failures");
      failures != report.end() && failures->is_array()) {
    for (const json& failure : *failures) {
      if (!failure.is_object()) continue;
      const auto file = failure.find("file");
      const auto reason = failure.find("reason");
      if (reason != failure.end() && reason->is_string()) {
        row.error = reason->get<std::string>();
        if (file != failure.end() && file->is_string())
          row.error = file->get<std::string>() + ": " + row.error;
        return;
      }
    }
  }
  if (const auto sheets = report.find("sheets"); sheets != report.end() && sheets->is_array()) {
    for (const json& sheet : *sheets) {
      if (!sheet.is_object()) continue;
      const auto why = sheet.find("why");
      if (why != sheet.end() && why->is_string() && !why->get<std::string>().empty()) {
        row.error = why->get<std::string>();
        return;
      }
    }
  }
  row.error = "exit code " + std::to_string(*row.exitCode);
}

// The order of results in the totals and in the list of machines to look at: the failures of
// every kind first, then those that still wait for something.
int Rank(const std::string& result) {
  static const std::string kOrder[] = {"succeeded", "failed",         "refused", "busy",
                                       kDamaged,    "restart needed", "running"};
  for (int i = 0; i < 7; ++i)
    if (result == kOrder[i]) return i < 5 ? i : i + 1;
  return 5;  // a result of a later version: not a success, looked at with the failures
}

std::string CountText(const std::optional<std::uint64_t>& count) {
  return count ? std::to_string(*count) : std::string();
}

// The table's columns, as the table and the CSV file name them.
constexpr const char* kColumns[] = {"machine",       "result", "written",
                                    "already right", "failed", "not attempted",
                                    "at restart",    "ended",  "version"};
constexpr std::size_t kColumnCount = std::size(kColumns);

std::vector<std::string> Cells(const ReportRow& row) {
  return {row.machine,
          row.result,
          CountText(row.written),
          CountText(row.alreadyRight),
          CountText(row.failed),
          CountText(row.notAttempted),
          CountText(row.atRestart),
          row.ended,
          row.version};
}

// What the list of machines to look at says of one.
std::string Detail(const ReportRow& row) {
  if (row.result == kDamaged) return row.file + ": " + row.error;
  if (row.result == "running")
    return (row.started.empty() ? std::string("no end written")
                                : "started " + row.started + ", no end written") +
           ": still running, or stopped before it could write its end";
  if (!row.error.empty()) return row.error;
  if (row.result == "restart needed" && row.atRestart)
    return std::to_string(*row.atRestart) + (*row.atRestart == 1 ? " file waits" : " files wait") +
           " for the next restart";
  if (row.exitCode) return "exit code " + std::to_string(*row.exitCode);
  return "no reason given";
}

std::string CsvField(const std::string& raw) {
  std::string text = OneLine(raw);
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
    text.insert(0, 1, '\'');
  if (text.find_first_of(",\"") == std::string::npos && text.find(' ') != 0 &&
      (text.empty() || text.back() != ' '))
    return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Writes `text` into a file made new beside `path`, under a name nobody can guess (nothing
// that stands there is opened or written through), then puts it in the place of `path` in
// one step: a spreadsheet open on the old file, or a stop halfway, never sees half a table.
platform::Status WriteInPlace(platform::FileSystem& files, const std::string& path,
                              const std::string& text) {
  constexpr int kAttempts = 8;
  std::string temporary;
  std::unique_ptr<platform::File> file;
  platform::Status created;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = path + "." + platform::RandomHex(8) + ".tmp";
    created = files.CreateFile(temporary, /*mustBeNew=*/true, file);
    if (!created.Exists()) break;
  }
  if (!created.ok()) return created;
  platform::Status written = file->Write(text.data(), text.size());
  if (written.ok()) written = file->Flush();
  const platform::Status closed = file->Close();
  file.reset();
  if (written.ok()) written = closed;
  if (written.ok()) written = files.MoveReplace(temporary, path);
  if (!written.ok()) (void)files.DeleteFile(temporary);
  return written;
}

}  // namespace

ReportRow ReadReport(const std::string& fileName, std::string_view bytes) {
  ReportRow row;
  row.file = fileName;
  row.machine = WithoutJson(fileName);
  if (bytes.empty()) return Damaged(row, "an empty file");
  // No JSON text holds a byte of zero, not even inside a string; a disk that lost the end of
  // a write, or a copy that did not finish, leaves them in place of the text.
  if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos)
    return Damaged(row, "not a report: it holds bytes of zero (from byte " +
                            std::to_string(zero + 1) + "), where a write or a copy did not finish");
  json report;
  try {
    report = json::parse(bytes.begin(), bytes.end());
  } catch (const json::parse_error& error) {
    return Damaged(row, ParseProblem(error, bytes.size()));
  } catch (const json::exception& error) {
    return Damaged(row, std::string("not JSON: ") + error.what());
  } catch (const std::bad_alloc&) {
    return Damaged(row, "too large to read in the memory there is");
  }
  if (!report.is_object())
    return Damaged(
        row, std::string("not a report: the JSON is ") + TypeName(report) + ", not an object");
  Fields fields(report);
  // No format (or null): format 1.
  const std::uint64_t format = fields.Count("format").value_or(1);
  if (format == 0) fields.Problem("the field \"format\" is 0");
  if (const std::string machine = fields.Text("machine"); !machine.empty()) row.machine = machine;
  row.version = fields.Text("version");
  row.started = fields.Text("started");
  row.ended = fields.Text("ended");
  row.written = fields.Count("written");
  row.alreadyRight = fields.Count("already_right");
  row.failed = fields.Count("failed");
  row.notAttempted = fields.Count("not_attempted");
  if (fields.problem().empty()) {
    if (format == 1) {
      ReadFormatOne(report, fields, row);
    } else {
      // Format 2 and later: later formats only add fields.
      row.atRestart = fields.Count("at_restart");
      row.error = fields.Text("error");
      row.exitCode = fields.Integer("exit_code");
      if (row.version.empty())
        if (const auto program = report.find("program");
            program != report.end() && program->is_object())
          row.version = Fields(*program).Text("version");
      if (report.contains("result")) {
        row.result = fields.Text("result");
        if (fields.problem().empty() && row.result.empty())
          fields.Problem("the field \"result\" is empty");
      } else {
        fields.Problem("it has no \"result\"");
      }
    }
  }
  if (fields.problem().empty() && row.result.empty()) fields.Problem("it gives no result");
  if (!fields.problem().empty()) return Damaged(row, fields.problem());
  return row;
}

Result<std::vector<ReportRow>> ReadReports(platform::FileSystem& files, const std::string& folder) {
  using Rows = Result<std::vector<ReportRow>>;
  const std::string shown = files.FullPath(folder);
  std::vector<std::string> names;
  if (const platform::Status listed = files.ListDirectory(folder, names); !listed.ok()) {
    const platform::PathKind kind = files.Inspect(folder).kind;
    if (kind == platform::PathKind::kFile)
      return Rows::Failed("\"" + shown + "\" is a file, not a folder of reports.");
    if (listed.code() == platform::SysError::kFileNotFound ||
        listed.code() == platform::SysError::kPathNotFound)
      return Rows::Failed("There is no folder \"" + shown + "\": no reports were read.");
    return Rows::Failed("The folder \"" + shown + "\" cannot be read: " + listed.text());
  }
  std::vector<ReportRow> rows;
  for (const std::string& name : names) {
    if (!IsReportName(name)) continue;
    const std::string path = folder + "/" + name;
    ReportRow row;
    row.file = name;
    row.machine = WithoutJson(name);
    const platform::PathKind kind = files.Inspect(path).kind;
    std::vector<std::uint8_t> bytes;
    if (kind == platform::PathKind::kDirectory) {
      row = Damaged(row, "a folder, not a file");
    } else if (kind == platform::PathKind::kOther) {
      row = Damaged(row, "not a regular file");
    } else if (const platform::Status read = files.ReadFile(path, kLargestReport, bytes);
               !read.ok()) {
      row = Damaged(row, read.code() == platform::SysError::kFileTooLarge
                             ? "larger than " + std::to_string(kLargestReport >> 20) +
                                   " MiB, which no report is; not read"
                             : "cannot be read: " + read.text());
    } else {
      row = ReadReport(name,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty())
    return Rows::Failed("No reports in \"" + shown + "\": no file there ends in .json.");
  std::sort(rows.begin(), rows.end(), [](const ReportRow& a, const ReportRow& b) {
    const std::string left = platform::LowerAscii(a.machine);
    const std::string right = platform::LowerAscii(b.machine);
    return left != right ? left < right : a.file < b.file;
  });
  return rows;
}

bool Succeeded(const ReportRow& row) {
  return row.result == "succeeded";
}

std::string SummaryText(const std::vector<ReportRow>& rows, const std::string& folder) {
  std::string out = std::to_string(rows.size()) + (rows.size() == 1 ? " report" : " reports") +
                    " in " + OneLine(folder) + "\n\n";
  // The table: numbers to the right of their columns, "-" where a report gives nothing.
  std::vector<std::vector<std::string>> table;
  table.emplace_back(std::begin(kColumns), std::end(kColumns));
  for (const ReportRow& row : rows) {
    std::vector<std::string> cells = Cells(row);
    for (std::string& cell : cells) cell = cell.empty() ? "-" : OneLine(cell);
    table.push_back(std::move(cells));
  }
  std::size_t widths[kColumnCount] = {};
  for (const auto& cells : table)
    for (std::size_t c = 0; c < kColumnCount; ++c) widths[c] = std::max(widths[c], Width(cells[c]));
  const auto numeric = [](std::size_t column) { return column >= 2 && column <= 6; };
  for (std::size_t r = 0; r < table.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
      const std::string& cell = table[r][c];
      const std::string pad(widths[c] - Width(cell), ' ');
      if (c > 0) line += "  ";
      line += numeric(c) && r > 0 ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }

  // The totals by result.
  std::map<std::pair<int, std::string>, std::size_t> totals;
  for (const ReportRow& row : rows) ++totals[{Rank(row.result), OneLine(row.result)}];
  std::size_t resultWidth = 0;
  std::size_t countWidth = 0;
  for (const auto& [key, count] : totals) {
    resultWidth = std::max(resultWidth, Width(key.second));
    countWidth = std::max(countWidth, std::to_string(count).size());
  }
  out += "\nTotals by result:\n";
  for (const auto& [key, count] : totals) {
    const std::string number = std::to_string(count);
    out += "  " + key.second +
           std::string(resultWidth - Width(key.second) + 2 + countWidth - number.size(), ' ') +
           number + "\n";
  }

  // The machines to look at first: failures of every kind, then restarts, then runs that have
  // not ended.
  std::vector<const ReportRow*> look;
  for (const ReportRow& row : rows)
    if (!Succeeded(row)) look.push_back(&row);
  if (look.empty()) return out + "\nEvery machine succeeded.\n";
  std::stable_sort(look.begin(), look.end(), [](const ReportRow* a, const ReportRow* b) {
    return Rank(a->result) < Rank(b->result);
  });
  std::size_t machineWidth = 0;
  for (const ReportRow* row : look)
    machineWidth = std::max(machineWidth, Width(OneLine(row->machine)));
  out += "\nThe machines to look at first (" + std::to_string(look.size()) + "):\n";
  for (const ReportRow* row : look) {
    const std::string machine = OneLine(row->machine);
    out += "  " + machine + std::string(machineWidth - Width(machine) + 2, ' ') +
           OneLine(row->result) + ": " + Shortened(OneLine(Detail(*row)), 400) + "\n";
  }
  return out;
}

std::string SummaryCsv(const std::vector<ReportRow>& rows) {
  std::string out = "\xEF\xBB\xBF";
  const auto line = [&out](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += ',';
      out += CsvField(cells[c]);
    }
    out += "\r\n";
  };
  std::vector<std::string> header(std::begin(kColumns), std::end(kColumns));
  header.insert(header.end(), {"error", "file"});
  line(header);
  for (const ReportRow& row : rows) {
    std::vector<std::string> cells = Cells(row);
    cells.push_back(Succeeded(row) ? std::string() : Detail(row));
    cells.push_back(row.file);
    line(cells);
  }
  return out;
}

int Summarize(platform::FileSystem& files, const std::string& folder,
              const std::optional<std::string>& csv, std::FILE* out, std::FILE* err) {
  // A table named like a report would be read as a damaged one by the next roll-up.
  if (csv && IsReportName(*csv)) {
    std::fprintf(err,
                 "The table \"%s\" would be taken for a report (its name ends in .json); give it "
                 "a name ending in .csv. Nothing was read.\n",
                 files.FullPath(*csv).c_str());
    return kExitError;
  }
  const Result<std::vector<ReportRow>> rows = ReadReports(files, folder);
  if (!rows) {
    std::fprintf(err, "%s\n", rows.message().c_str());
    return kExitError;
  }
  const std::string text = SummaryText(*rows, files.FullPath(folder));
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  int code = std::all_of(rows->begin(), rows->end(), Succeeded) ? kExitDone : kExitError;
  if (csv) {
    if (const platform::Status written = WriteInPlace(files, *csv, SummaryCsv(*rows));
        !written.ok()) {
      std::fprintf(err, "The table could not be written to \"%s\": %s\n",
                   files.FullPath(*csv).c_str(), written.text().c_str());
      code = kExitError;
    } else {
      std::fprintf(out, "\nThe same rows, for a spreadsheet: %s\n", files.FullPath(*csv).c_str());
      std::fflush(out);
    }
  }
  return code;
}

}  // namespace varnel
