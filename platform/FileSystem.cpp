/*
 * Gives the English Windows wording for each SysError, flushes a batch of files on several threads
 * at once, and builds the hard-link refusal text.
 */
#include "platform/FileSystem.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

std::string WindowsErrorText(SysError code) {
  switch (code) {
    case SysError::kNone:
      return "The operation completed successfully.";
    case SysError::kFileNotFound:
      return "The system cannot find the file specified.";
    case SysError::kPathNotFound:
      return "The system cannot find the path specified.";
    case SysError::kTooManyOpenFiles:
      // Windows says "The system cannot open the file." alone; the cause is said plainly.
      return "The system cannot open the file: too many open files.";
    case SysError::kAccessDenied:
      return "Access is denied.";
    case SysError::kNotEnoughMemory:
      return "Not enough memory resources are available to process this command.";
    case SysError::kWriteFault:
      return "The system cannot write to the specified device.";
    case SysError::kReadFault:
      return "The system cannot read from the specified device.";
    case SysError::kSharingViolation:
      return "The process cannot access the file because it is being used by another process.";
    case SysError::kLockViolation:
      return "The process cannot access the file because another process has locked a portion "
             "of the file.";
    case SysError::kNotSupported:
      return "The request is not supported.";
    case SysError::kBadNetPath:
      return "The network path was not found.";
    case SysError::kHandleDiskFull:
      return "The disk is full.";
    case SysError::kFileExists:
      return "The file exists.";
    case SysError::kInvalidParameter:
      return "The parameter is incorrect.";
    case SysError::kDiskFull:
      return "There is not enough space on the disk.";
    case SysError::kInvalidName:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case SysError::kDirNotEmpty:
      return "The directory is not empty.";
    case SysError::kAlreadyExists:
      return "Cannot create a file when that file already exists.";
    case SysError::kFilenameTooLong:
      return "The filename or extension is too long.";
    case SysError::kFileTooLarge:
      return "The file size exceeds the limit allowed and cannot be saved.";
  }
  // Reached for any code the switch does not list: a code of 999 gives "Unknown error 999.".
  return "Unknown error " + std::to_string(static_cast<std::uint32_t>(code)) + ".";
}

void FlushEachAtOnce(std::span<File* const> files, std::span<Status> results, std::size_t threads) {
  // Only the shorter span's length is used, so neither span is indexed past its end.
  const std::size_t count = std::min(files.size(), results.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // Each thread claims the next index by atomic post-increment, so every index up to count is
    // flushed exactly once, by whichever thread takes it.
    for (std::size_t i = next++; i < count; i = next++)
      results[i] = files[i] != nullptr ? files[i]->Flush()
                                       : Status::Error(SysError::kWriteFault,
                                                       WindowsErrorText(SysError::kWriteFault));
  };
  std::vector<std::thread> helpers;
  // The calling thread is itself a worker, hence t starts at 1: threads = 4 and count = 10 start 3
  // helpers. threads = 0 starts none and the caller does everything.
  const std::size_t wanted = std::min(threads, count);
  for (std::size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there (and this one) do the rest
    }
  }
  // The helpers are joined before returning because work refers to next, files and results by
  // reference.
  work();
  for (std::thread& helper : helpers) helper.join();
}

std::string ManyNamesText(unsigned long names) {
  return "it has " + std::to_string(names) +
         " names (a hard link to a file elsewhere); a log is never written to such a file.";
}

}  // namespace platform
