#include "app/Plan.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/Program.h"
#include "export/FrmVariaveis.h"
#include "export/PictureSinks.h"
#include "forms/Forms.h"
#include "platform/ReadOnlyFileSystem.h"
#include "platform/Text.h"
#include "platform/terminal/TerminalScreen.h"

namespace varnel {

namespace {

// The format checks of printf in the dialect of the runtime's own: MinGW's runtime names it.
#ifdef __MINGW_PRINTF_FORMAT
#define VARNEL_PRINTF_DIALECT __MINGW_PRINTF_FORMAT
#else
#define VARNEL_PRINTF_DIALECT printf
#endif

// What a mode prints on its output, put together and written in one piece at the end. The
// Windows C runtime leaves a standard output that is no console unbuffered, and its printf
// hands the stream one character at a time, each a system call of its own: under Wine each
// was a round trip to its server, and a listing of the plan into a file took forty seconds.
class Printout {
 public:
  explicit Printout(std::FILE* out) : out_(out) {}
  Printout(const Printout&) = delete;
  Printout& operator=(const Printout&) = delete;
  ~Printout() {
    std::fwrite(text_.data(), 1, text_.size(), out_);
    std::fflush(out_);
  }

  __attribute__((format(VARNEL_PRINTF_DIALECT, 2, 3))) void Print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
      const std::size_t at = text_.size();
      text_.resize(at + static_cast<std::size_t>(length) + 1);
      std::vsnprintf(text_.data() + at, static_cast<std::size_t>(length) + 1, format, again);
      text_.pop_back();  // the NUL vsnprintf ends with
    }
    va_end(again);
  }

 private:
  std::FILE* out_;
  std::string text_;
};

struct Entry {
  PlannedWrite write;
  forms::TGraphic graphic;  // refers to the embedded store, valid for the process
};

// Records every write with its bytes.
class KeepingSink : public PictureSink {
 public:
  WriteOutcome Write(const PlannedWrite& write, const forms::TGraphic& graphic) override {
    entries.push_back({write, graphic});
    return WriteOutcome::kWritten;
  }
  std::vector<Entry> entries;
};

// Errors on the terminal, but no progress line: the plan-based modes print their own output.
class QuietScreen : public platform::TerminalScreen {
 public:
  using platform::TerminalScreen::TerminalScreen;
  std::unique_ptr<platform::ProgressWindow> OpenProgressWindow(
      const platform::ProgressWindowLayout&) override {
    return nullptr;
  }
};

// Runs the installer without changing anything and returns its exit code with the plan.
int RecordPlan(platform::FileSystem& files, const InstallRoot& root, std::FILE* err,
               KeepingSink& sink) {
  platform::ReadOnlyFileSystem readOnly(files);
  QuietScreen screen(err);
  return RunInstaller(
      {readOnly, root, screen, [](int exitCode) { throw forms::ProcessExit{exitCode}; }, &sink});
}

}  // namespace

int ListPlan(platform::FileSystem& fs, const InstallRoot& root, std::FILE* out, std::FILE* err) {
  KeepingSink sink;
  const int code = RecordPlan(fs, root, err, sink);
  Printout printout(out);
  for (const Entry& e : sink.entries) {
    const PlannedWrite& w = e.write;
    printout.Print("%s\t%s\t%s\t%s\t%s\t%zu\n", fs.FullPath(w.path).c_str(), w.sheet.c_str(),
                   w.routine.c_str(), w.component.c_str(), w.slot.c_str(), w.size);
  }
  return code;
}

int VerifyTree(platform::FileSystem& fs, const InstallRoot& root, bool strict, std::FILE* out,
               std::FILE* err, TreeCheck* check) {
  TreeCheck found;
  found.strict = strict;
  KeepingSink sink;
  if (RecordPlan(fs, root, err, sink) != 0) {
    std::fprintf(err, "The installation could not be worked out; nothing was compared.\n");
    return 1;
  }
  // The tree is read as a run writes it: nothing below the install root through a link.
  fs.Confine(root.Folder());
  // The last write to a path decides its content; paths compare without regard to case.
  std::map<std::string, const Entry*> expected;
  for (const Entry& e : sink.entries)
    expected[platform::LowerAscii(fs.FullPath(e.write.path))] = &e;

  // A folder between the install root and a file that is a link: what stands at the file's
  // path is reached only through it, so it is no regular file of the tree.
  const std::string rootFolder = fs.FullPath(root.Folder());
  std::map<std::string, bool> linkedFolders;
  const auto throughLink = [&](const std::string& path) {
    for (std::size_t cut = path.rfind('\\'); cut != std::string::npos && cut > rootFolder.size();
         cut = path.rfind('\\', cut - 1)) {
      const std::string folder = path.substr(0, cut);
      auto known = linkedFolders.find(folder);
      if (known == linkedFolders.end())
        known = linkedFolders.emplace(folder, fs.Inspect(folder).kind == platform::PathKind::kLink)
                    .first;
      if (known->second) return true;
    }
    return false;
  };

  Printout printout(out);
  // Each path that is not as installed is printed, and kept, as the file system spells it.
  const auto tell = [&](const char* word, const std::string& path, std::vector<std::string>& list) {
    list.push_back(fs.SpelledPath(path));
    printout.Print("%s%s\n", word, list.back().c_str());
  };
  std::vector<std::uint8_t> bytes, scratch;
  for (const auto& [key, entry] : expected) {
    const std::string path = fs.FullPath(entry->write.path);
    // Read first: what the confined file system reads below the root is a regular file
    // reached through no link, so only a path it cannot read needs a closer look. (One open a
    // file rather than two: a detection rule runs this often.)
    // A file longer than the planned one is different by its length alone, and not read.
    const platform::Status read = fs.ReadFile(path, entry->graphic.FileSize(), bytes);
    if (read.ok() || read.code() == platform::SysError::kFileTooLarge) {
      if (read.ok() && forms::HoldsFile(entry->graphic, bytes, scratch))
        ++found.right;
      else
        tell("different  ", path, found.different);
      continue;
    }
    const platform::PathKind kind = fs.Inspect(path).kind;
    const bool absent = read.code() == platform::SysError::kFileNotFound ||
                        read.code() == platform::SysError::kPathNotFound;
    if ((kind == platform::PathKind::kMissing && throughLink(path)) ||
        (kind != platform::PathKind::kMissing && kind != platform::PathKind::kFile)) {
      // A link, a folder or anything else where the file should be.
      tell("not a regular file  ", path, found.notRegular);
    } else if (kind == platform::PathKind::kMissing && absent) {
      tell("missing    ", path, found.missing);
    } else {
      // There, or not to be looked at, and not read: no permission, a lock, a disk error.
      found.unreadable.emplace_back(fs.SpelledPath(path), read.text());
      printout.Print("unreadable %s: cannot be read: %s\n", found.unreadable.back().first.c_str(),
                     read.text().c_str());
    }
  }
  // What stands in a folder and no write plans: in btn itself anything but the edition
  // folders, in an edition folder anything at all.
  std::set<std::string> editionFolders;
  for (std::string_view folder : kEditionFolders)
    editionFolders.insert(platform::LowerAscii(fs.FullPath(root.EditionFolder(folder))));
  const auto listExtras = [&](const std::string& dir) {
    std::vector<std::string> names;
    if (!fs.ListDirectory(dir, names).ok()) return;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = fs.FullPath(dir + "\\" + name);
      const std::string key = platform::LowerAscii(path);
      if (expected.count(key) != 0 || editionFolders.count(key) != 0) continue;
      tell("extra      ", path, found.extra);
    }
  };
  listExtras(root.Btn());
  for (std::string_view folder : kEditionFolders) listExtras(root.EditionFolder(folder));
  found.checked = expected.size();
  const std::size_t missing = found.missing.size(), different = found.different.size(),
                    notRegular = found.notRegular.size(), unreadable = found.unreadable.size(),
                    extra = found.extra.size();
  // The counts of paths that are no regular file or cannot be read are shown when there are any.
  std::string notRegularText =
      notRegular == 0 ? std::string() : ", " + std::to_string(notRegular) + " not a regular file";
  if (unreadable != 0) notRegularText += ", " + std::to_string(unreadable) + " cannot be read";
  // Extra files are information unless the check is strict; the summary says which.
  const char* extraText = extra == 0 ? ""
                          : strict   ? " (--strict: they fail the check)"
                                     : " (listed only: they do not fail the check)";
  printout.Print(
      "%s checked under %s: %zu as installed, %zu missing, %zu different%s; %zu extra%s.\n",
      platform::CountOf(found.checked, "file").c_str(), fs.SpelledPath(root.Btn()).c_str(),
      found.right, missing, different, notRegularText.c_str(), extra, extraText);
  if (check != nullptr) *check = std::move(found);
  return missing + different + notRegular + unreadable + (strict ? extra : 0) == 0 ? 0 : 1;
}

}  // namespace varnel
