#include "export/PictureFile.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "forms/Forms.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "store/Bmp.h"
#include "store/FileDigest.h"
#include "store/PictureCheck.h"

namespace varnel {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The system's text without its trailing full stops and white space.
std::string TrimmedErrorText(const platform::Status& status) {
  std::string text = status.text();
  while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\t' ||
                           text.back() == '\r' || text.back() == '\n'))
    text.pop_back();
  return text;
}

// What a file another program holds open is said to be, in place of the system's text (which
// for a refused replacement is "Access is denied", as for a read-only file).
constexpr char kInUseText[] = "It is in use by another program";

forms::Exception CannotCreate(platform::FileSystem& fs, const std::string& path,
                              const platform::Status& status, const std::string& more = {}) {
  return forms::Exception("Cannot create file \"" + fs.FullPath(path) + "\". " +
                          (status.InUse() ? std::string(kInUseText) : TrimmedErrorText(status)) +
                          more);
}

forms::Exception StreamWriteError(const platform::Status& status) {
  return forms::Exception("Stream write error", status.text());
}

// `name` in the folder of `path`, spelled with the same folder text.
std::string Beside(const std::string& path, std::string_view name) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) return path.substr(0, cut + 1) + std::string(name);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + std::string(name);
  return std::string(name);
}

std::atomic<unsigned> temporaryCounter{0};

// The name of `path` without its folder.
std::string_view NameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) return std::string_view(path).substr(cut + 1);
  if (path.size() >= 2 && path[1] == ':') return std::string_view(path).substr(2);
  return path;
}

bool IsHexDigits(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// The replacement of `path` by `temporary` (written and flushed) failed because another program
// holds `path` open: the new file is kept beside it and the system asked to move it into place
// at the next restart. Raises "Cannot create file ..." when that cannot be done, the temporary
// file deleted.
Placed KeepForRestart(platform::FileSystem& fs, const std::string& temporary,
                      const std::string& path, const platform::Status& held) {
  if (!fs.MayReplaceAtRestart()) {
    (void)fs.DeleteFile(temporary);
    throw CannotCreate(fs, path, held,
                       "; only an administrator can have it replaced at the next restart");
  }
  // A file already waiting under that name is the one an earlier run kept for this file: it
  // takes the new bytes, and the entry the system keeps for it stays the only one.
  const std::string staged = RestartPathOf(path);
  if (const platform::Status kept = fs.MoveReplace(temporary, staged); !kept.ok()) {
    (void)fs.DeleteFile(temporary);
    throw CannotCreate(fs, path, held,
                       "; the new file cannot be kept beside it: " + TrimmedErrorText(kept));
  }
  if (const platform::Status asked = fs.ReplaceAtRestart(staged, path); !asked.ok()) {
    (void)fs.DeleteFile(staged);
    throw CannotCreate(fs, path, held,
                       "; it cannot be replaced at the next restart: " + TrimmedErrorText(asked));
  }
  return Placed::kAtRestart;
}

}  // namespace

bool IsRestartName(std::string_view fileName) {
  constexpr std::size_t kDigits = 16;
  if (fileName.size() != kRestartPrefix.size() + kDigits + kRestartSuffix.size()) return false;
  return platform::EqualsIgnoreAsciiCase(fileName.substr(0, kRestartPrefix.size()),
                                         kRestartPrefix) &&
         platform::EqualsIgnoreAsciiCase(fileName.substr(kRestartPrefix.size() + kDigits),
                                         kRestartSuffix) &&
         IsHexDigits(fileName.substr(kRestartPrefix.size(), kDigits));
}

std::string RestartPathOf(const std::string& path) {
  // Names are matched without regard to case: every spelling of one name gives one file.
  const std::string name = platform::LowerAscii(NameOf(path));
  const forms::FileDigest digest = forms::DigestOf(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (std::size_t i = 0; i < 8; ++i) {
    digits += kHex[digest[i] >> 4];
    digits += kHex[digest[i] & 15];
  }
  return Beside(path, std::string(kRestartPrefix) + digits + std::string(kRestartSuffix));
}

FilesInUse::FilesInUse(std::vector<Wait> waits, Wait budget, bool atRestart,
                       std::function<void(Wait)> sleep)
    : waits_(std::move(waits)),
      budget_(budget),
      atRestart_(atRestart),
      sleep_(sleep ? std::move(sleep) : [](Wait wait) { std::this_thread::sleep_for(wait); }) {}

FilesInUse FilesInUse::ForKeepGoing() {
  using std::chrono::milliseconds;
  return FilesInUse({milliseconds(100), milliseconds(200), milliseconds(300), milliseconds(500),
                     milliseconds(900)},
                    std::chrono::seconds(10), /*atRestart=*/true);
}

bool FilesInUse::WaitAfter(std::size_t failed) {
  if (failed == 0 || failed > waits_.size()) return false;
  const Wait wait = waits_[failed - 1];
  if (waited_ + wait > budget_) return false;
  waited_ += wait;
  sleep_(wait);
  return true;
}

bool IsTemporaryName(std::string_view fileName) {
  if (fileName.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size()) return false;
  if (!fileName.starts_with(kTemporaryPrefix) || !fileName.ends_with(kTemporarySuffix))
    return false;
  const std::string_view number = fileName.substr(
      kTemporaryPrefix.size(), fileName.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  for (char c : number)
    if (c < '0' || c > '9') return false;
  return true;
}

void RemoveLeftoverTemporaries(platform::FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  if (!fs.ListDirectory(folder, names).ok()) return;
  for (const std::string& name : names)
    if (IsTemporaryName(name)) (void)fs.DeleteFile(folder + "\\" + name);
}

void PrepareFile(const forms::TGraphic& graphic, std::span<std::uint8_t> file) {
  if (file.size() != graphic.FileSize())
    throw forms::Exception("Cannot write a damaged picture: its file size is wrong");
  if (graphic.encoding != forms::TPictureEncoding::kBitmap) {
    std::copy(graphic.bytes.begin(), graphic.bytes.end(), file.begin());
    return;
  }
  forms::TGraphic checked;
  BitmapParts parts;
  const std::string reason =
      CheckBitmap(graphic.bytes, checked, &parts, graphic.Packed() ? graphic.rowBytes : 0);
  if (!reason.empty()) throw forms::Exception("Cannot write a damaged picture: " + reason);
  // The check makes the parts fill the file exactly: 14 + 40 + table + rows. The held info
  // header goes out as it is, but for an 8-bit picture's colours-used field.
  bmp::Headers headers;
  bmp::ReadHeaders(graphic.bytes, headers);
  headers.fileSize = static_cast<std::uint32_t>(parts.pixelOffset + parts.imageSize);
  headers.reserved = 0;
  headers.pixelOffset = static_cast<std::uint32_t>(parts.pixelOffset);
  if (parts.tableEntries > 0) headers.coloursUsed = static_cast<std::uint32_t>(parts.tableEntries);
  bmp::WriteHeaders(headers, file);
  std::memcpy(file.data() + bmp::kHeadersSize, graphic.bytes.data() + bmp::kHeadersSize,
              bmp::kColourEntrySize * parts.tableEntries);
  const std::span<std::uint8_t> pixels = file.subspan(parts.pixelOffset, parts.imageSize);
  if (graphic.Packed())
    forms::UnpackRows(graphic, pixels);
  else
    std::memcpy(pixels.data(), graphic.bytes.data() + parts.pixelOffset, parts.imageSize);
}

std::span<const std::uint8_t> FileOf(const forms::TGraphic& graphic,
                                     std::span<const std::uint8_t> prepared) {
  if (!prepared.empty() && prepared.size() == graphic.FileSize()) return prepared;
  if (graphic.encoding != forms::TPictureEncoding::kBitmap) return graphic.bytes;
  // A bitmap's file is put together in a buffer kept for the thread's next writes.
  thread_local std::unique_ptr<std::uint8_t[]> scratch;
  thread_local std::size_t scratchSize = 0;
  const std::size_t size = graphic.FileSize();
  if (scratchSize < size) {
    scratch.reset();
    scratch.reset(new std::uint8_t[size]);
    scratchSize = size;
  }
  PrepareFile(graphic, std::span<std::uint8_t>(scratch.get(), size));
  return std::span<const std::uint8_t>(scratch.get(), size);
}

Placed WriteGraphic(platform::FileSystem& fs, const forms::TGraphic& graphic,
                    const std::string& path, std::span<const std::uint8_t> prepared,
                    std::unique_ptr<platform::File>* leftOpen, FilesInUse* inUse,
                    Replacement* staged) {
  prepared = FileOf(graphic, prepared);
  const std::array<Bytes, 1> parts{prepared};
  // A replacement's data is put on the disk before it takes the place of a good file, so a
  // power cut leaves the old file or the new one, never an empty or short one. A new file
  // needs no flush of its own: the run flushes the file system once at its end.
  const auto writeAll = [&](platform::File& file) {
    const platform::Status written = file.WriteParts(parts);
    const platform::Status closed = file.Close();
    return written.ok() ? closed : written;
  };

  // Where nothing stands at the target there is no previous file to keep: the picture is
  // written in place, and a failed write deletes what it began. Refusing anything that exists
  // (O_EXCL, CREATE_NEW) makes this safe against a file that appears meanwhile. Written, it is
  // closed here or handed back open for the caller to close.
  std::unique_ptr<platform::File> file;
  if (const platform::Status created = fs.CreateFile(path, /*mustBeNew=*/true, file);
      created.ok()) {
    if (leftOpen != nullptr) {
      if (platform::Status written = file->WriteParts(parts); !written.ok()) {
        (void)file->Close();
        file.reset();
        (void)fs.DeleteFile(path);
        throw StreamWriteError(written);
      }
      *leftOpen = std::move(file);
      return Placed::kInPlace;
    }
    if (const platform::Status written = writeAll(*file); !written.ok()) {
      file.reset();
      (void)fs.DeleteFile(path);
      throw StreamWriteError(written);
    }
    return Placed::kInPlace;
  } else if (!created.Exists()) {
    throw CannotCreate(fs, path, created);
  }

  // Something stands at the target: a new temporary file beside it, which then replaces it in
  // one step. A link standing at the target is replaced as itself: nothing is written through
  // it. The replacement refuses a folder or a read-only file, as CreateFile would, and the
  // temporary file is deleted again; an installed tree is checked once a file this way, by the
  // move, not also before it.
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = Beside(path, std::string(kTemporaryPrefix) + std::to_string(++temporaryCounter) +
                                 std::string(kTemporarySuffix));
    const platform::Status created = fs.CreateFile(temporary, /*mustBeNew=*/true, file);
    if (created.ok()) break;
    if (!created.Exists() || attempt >= 100) throw CannotCreate(fs, path, created);
  }

  platform::Status written = file->WriteParts(parts);
  if (!written.ok()) {
    (void)file->Close();
    file.reset();
    (void)fs.DeleteFile(temporary);
    throw StreamWriteError(written);
  }
  Replacement replacement{path, std::move(temporary), std::move(file), {}};
  if (staged != nullptr) {
    *staged = std::move(replacement);
    return Placed::kStaged;
  }
  const platform::Status flushed = replacement.file->Flush();
  return PlaceReplacement(fs, replacement, flushed, inUse);
}

std::vector<platform::Status> FlushReplacements(platform::FileSystem& fs,
                                                std::span<Replacement> replacements) {
  std::vector<platform::File*> files;
  files.reserve(replacements.size());
  for (Replacement& replacement : replacements) files.push_back(replacement.file.get());
  std::vector<platform::Status> results(files.size());
  fs.FlushTogether(files, results);
  return results;
}

Placed PlaceReplacement(platform::FileSystem& fs, Replacement& replacement,
                        const platform::Status& flushed, FilesInUse* inUse) {
  const std::string& path = replacement.path;
  const std::string& temporary = replacement.temporary;
  if (!flushed.ok()) {
    DropReplacement(fs, replacement);
    throw StreamWriteError(flushed);
  }
  // Moved by its handle where the file system can (under Wine a round trip, where a move by
  // name opens and closes the file again), then closed: its data are on the disk already, so
  // the file in place is whole whatever the close says. Elsewhere closed first, a failed close
  // then the write's failure, and moved by name.
  platform::Status moved = platform::Status::Error(platform::SysError::kNotSupported, "");
  if (replacement.file) moved = fs.MoveReplaceOpen(*replacement.file, temporary, path);
  const bool byHandle = moved.code() != platform::SysError::kNotSupported;
  const platform::Status closed = replacement.file ? replacement.file->Close() : replacement.closed;
  replacement.file.reset();
  if (byHandle && moved.ok()) return Placed::kInPlace;
  if (!byHandle && !closed.ok()) {
    (void)fs.DeleteFile(temporary);
    throw StreamWriteError(closed);
  }
  if (!byHandle) moved = fs.MoveReplace(temporary, path);
  // A file another program holds may be let go of soon (a program that showed the picture
  // moves on): tried again while `inUse` allows, the new file waiting, whole, beside it.
  for (std::size_t failed = 1; moved.InUse() && inUse != nullptr && inUse->WaitAfter(failed);
       ++failed)
    moved = fs.MoveReplace(temporary, path);
  if (moved.ok()) return Placed::kInPlace;
  if (moved.InUse() && inUse != nullptr && inUse->AtRestart())
    return KeepForRestart(fs, temporary, path, moved);
  (void)fs.DeleteFile(temporary);
  throw CannotCreate(fs, path, moved);
}

void DropReplacement(platform::FileSystem& fs, Replacement& replacement) {
  if (replacement.file) (void)replacement.file->Close();
  replacement.file.reset();
  (void)fs.DeleteFile(replacement.temporary);
}

std::string CannotCloseText(platform::FileSystem& fs, const std::string& path,
                            const platform::Status& why) {
  return "Cannot close file \"" + fs.FullPath(path) + "\". " + TrimmedErrorText(why);
}

void SaveToFile(platform::FileSystem& fs, const forms::TPicture& picture, const std::string& path) {
  if (const forms::TGraphic* graphic = picture.Graphic()) (void)WriteGraphic(fs, *graphic, path);
}

void SaveGraphicToFile(platform::FileSystem& fs, const forms::TPicture& picture,
                       const std::string& path) {
  const forms::TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr) throw forms::Exception(kEmptyPictureText);
  (void)WriteGraphic(fs, *graphic, path);
}

}  // namespace varnel
