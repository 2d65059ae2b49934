// Writing a picture to a file: the stored bytes in the picture's own encoding, whatever the
// file name's extension says, and never decoded. A bitmap's four parts (file header, info
// header, colour table, pixel rows) are put together first, so every file goes out in one
// write, as a JPEG does.
//
// A write never leaves a partial file at the target, nor a good file truncated:
// - where nothing stands at the target, the file is created new (refusing anything that
//   appears meanwhile) and written in place; a failed write deletes it;
// - where a file stands, the picture is written into a new temporary file beside it, in the
//   same folder, which is put on the disk (flushed) and then replaces the target in one step;
//   a failed write deletes the temporary file and leaves the previous file as it was. A
//   writer of many files stages such replacements and flushes a batch of them together.
// Errors:
// - "Cannot create file "<full path of the target>". <system text without trailing full
//   stops>" for a missing folder, a folder or a read-only file at the target, or a temporary
//   file that cannot be created or cannot replace the target;
// - "Stream write error" when a write stops short (a full disk) or the file cannot be closed,
//   with the system's reason as the error's detail.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Forms.h"
#include "platform/FileSystem.h"
#include "store/Picture.h"

namespace varnel {

// Temporary files are named kTemporaryPrefix + number + kTemporarySuffix; no product file is.
inline constexpr std::string_view kTemporaryPrefix = "~instalador-";
inline constexpr std::string_view kTemporarySuffix = ".tmp";
// Whether a file name (without folder) is one of our temporary files.
bool IsTemporaryName(std::string_view fileName);

// Deletes the temporary files that a run killed while writing left in `folder`, so that a run
// after it leaves exactly the tree of a clean run. Failures are passed over.
void RemoveLeftoverTemporaries(platform::FileSystem& fs, const std::string& folder);

// A new file kept beside a file another program held open, to take its place at the next
// restart of the computer: kRestartPrefix + 16 hexadecimal digits + kRestartSuffix. The digits
// are those of a digest of the held file's name (lower-cased), so the file waiting for a given
// file always has the same name: a later run finds it, puts its new bytes there and asks for
// no second replacement. It is no temporary file: no clean-up removes it; the restart moves it
// into place.
inline constexpr std::string_view kRestartPrefix = "~instalador-restart-";
inline constexpr std::string_view kRestartSuffix = ".new";
// Whether a file name (without folder) is one of those.
bool IsRestartName(std::string_view fileName);
// The path of the file that waits to replace the file at `path`, in the same folder.
std::string RestartPathOf(const std::string& path);

// What a write does when another program holds the file it replaces open (on Windows, open
// without delete sharing: the move into place fails with a sharing violation). Without one the
// write fails at once ("... is in use by another program"). With one the move is tried again
// after each wait of `waits`, as long as the run's `budget` for such waits lasts (so that a
// hundred held files cannot hold the run up for minutes; once it is spent each held file gets
// one attempt); then, with `atRestart` and where the process may have files replaced at the
// next restart (FileSystem::MayReplaceAtRestart), the new file, written and flushed, is kept
// under RestartPathOf(path) and the system is asked to move it into place at the next restart.
// One object serves a whole run: it keeps what is left of the budget.
class FilesInUse {
 public:
  using Wait = std::chrono::milliseconds;
  FilesInUse(std::vector<Wait> waits, Wait budget, bool atRestart,
             std::function<void(Wait)> sleep = nullptr);
  // The waits of a run with --keep-going: 2 s a file, 10 s in all.
  static FilesInUse ForKeepGoing();

  // Waits before the attempt after the `failed`th one (counting from 1) and says so; false,
  // without waiting, when the file's waits or the run's budget are spent.
  bool WaitAfter(std::size_t failed);
  bool AtRestart() const { return atRestart_; }
  // What the waits took so far.
  Wait Waited() const { return waited_; }

 private:
  std::vector<Wait> waits_;
  Wait budget_;
  bool atRestart_;
  std::function<void(Wait)> sleep_;
  Wait waited_{0};
};

// The error of the image form of SaveToFile on an empty slot.
inline constexpr const char* kEmptyPictureText = "Cannot save an empty picture";

// Fills `file`, which holds exactly graphic.FileSize() bytes, with the file WriteGraphic writes
// for `graphic`: a bitmap's headers (its size fields made exact), colour table and pixel rows,
// packed rows unpacked; a JPEG's bytes. Raises forms::Exception for a damaged picture.
void PrepareFile(const forms::TGraphic& graphic, std::span<std::uint8_t> file);

// The bytes of the file WriteGraphic writes for `graphic`: `prepared` when it holds them,
// else the picture's own bytes (a JPEG) or its file put together in a buffer of the calling
// thread's, valid until its next call. Raises forms::Exception for a damaged picture.
std::span<const std::uint8_t> FileOf(const forms::TGraphic& graphic,
                                     std::span<const std::uint8_t> prepared = {});

// Where a write left its file.
enum class Placed {
  kInPlace,    // at its path
  kAtRestart,  // at RestartPathOf(path), to replace the held file there at the next restart
  kStaged,     // written beside its path, open, waiting to be flushed and put in place
};

// A replacement written into a temporary file beside the file it replaces, still open: its
// flush and its move come later, so that a batch of them is flushed together (FlushTogether)
// and then moved into place one by one (PlaceReplacement), or given up (DropReplacement).
struct Replacement {
  std::string path;                      // the file it replaces
  std::string temporary;                 // where it is written
  std::unique_ptr<platform::File> file;  // null once closed before its flush
  platform::Status closed;               // the outcome of that close
};

// Flushes the replacements' files together (FileSystem::FlushTogether); the outcome for each,
// in order.
std::vector<platform::Status> FlushReplacements(platform::FileSystem& fs,
                                                std::span<Replacement> replacements);
// Puts a replacement whose flush ended with `flushed` in place: closes it and moves it over its
// path, waiting for a held file or keeping it for the next restart as `inUse` allows. A failed
// flush or close is "Stream write error", a refused move "Cannot create file ..." (see
// WriteGraphic); the temporary file is then deleted.
Placed PlaceReplacement(platform::FileSystem& fs, Replacement& replacement,
                        const platform::Status& flushed, FilesInUse* inUse = nullptr);
// Closes a replacement that is not to be put in place and deletes its temporary file.
void DropReplacement(platform::FileSystem& fs, Replacement& replacement);

// Writes the graphic's bytes to `path` as described above, in one write. The file is prepared
// here, unless `prepared` already holds it (PrepareFile's bytes for this graphic).
//
// With `leftOpen`, a file made new is not closed: once written it is handed back there, open,
// and the caller closes it, and deletes it when the close fails, since only the close can then
// say that the system could not keep its data. A replacement is closed here all the same,
// before its move (a refused move still raises "Cannot create file"); `leftOpen` then stays
// empty.
//
// A file at `path` that another program holds open is "Cannot create file "<full path>". It is
// in use by another program", unless `inUse` waits it out or has it replaced at the next
// restart (see FilesInUse).
//
// With `staged`, a replacement stops once its temporary file is written: it is handed back
// there, open, and the write says kStaged; the caller flushes it and puts it in place.
Placed WriteGraphic(platform::FileSystem& fs, const forms::TGraphic& graphic,
                    const std::string& path, std::span<const std::uint8_t> prepared = {},
                    std::unique_ptr<platform::File>* leftOpen = nullptr,
                    FilesInUse* inUse = nullptr, Replacement* staged = nullptr);

// What a failed close of the file at `path` is told as: "Cannot close file "<full path>".
// <system text without trailing full stops>".
std::string CannotCloseText(platform::FileSystem& fs, const std::string& path,
                            const platform::Status& why);

// SaveToFile of the picture: writes nothing, and reports nothing, when the picture is empty.
void SaveToFile(platform::FileSystem& fs, const forms::TPicture& picture, const std::string& path);
// SaveToFile of the picture's image: an empty picture is an error (kEmptyPictureText).
void SaveGraphicToFile(platform::FileSystem& fs, const forms::TPicture& picture,
                       const std::string& path);

}  // namespace varnel
