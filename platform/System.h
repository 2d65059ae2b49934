// What the program asks of the operating system about where and how it runs: its command line,
// who runs it on which machine, random names, the temporary folder, whether anyone can see a
// window, and which folders belong to the system itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The program's arguments as UTF-8, without the program's name. On Windows they are read from
// the wide command line, so any folder name arrives whole whatever the ANSI code page, and split
// by SplitWindowsCommandLine (platform/CommandLine.h): a backslash before a closing quote stays
// a backslash, and /D= takes the rest of the line.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The account running the program and the machine's name; "?" when the system cannot say.
std::string UserName();
std::string MachineName();

// The full path of the running program's own executable, as the system names it; "?" when it
// cannot say.
std::string ProgramPath();

// This process's id, as the system's tools show it.
unsigned long ProcessId();

// `bytes` bytes from the system's source of random numbers, as lower-case hexadecimal digits:
// part of a name nobody can guess (a temporary file's, in a folder others may write in).
std::string RandomHex(std::size_t bytes);

// The folder for temporary files (%TEMP%, $TMPDIR or /tmp), as a path the native file system
// takes.
std::string TemporaryFolder();

// Whether someone can see and answer a window: false in a service or session 0, under a
// deployment agent running as SYSTEM, or without a display on Linux, with `why` saying so.
bool InteractiveSession(std::string& why);

// Whether `folder`, a full path in the native file system's Windows form, is one of the
// operating system's own folders or lies inside one: the Windows folder on Windows; "/",
// /usr, /etc, /bin, /sbin, /lib*, /boot, /proc, /sys, /dev (but /dev/shm, scratch space like
// /tmp) and /run on Linux.
bool IsSystemFolder(const std::string& folder);

}  // namespace platform
