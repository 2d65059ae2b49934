// Ending the process, and what may end it unasked.
#pragma once

#include <functional>

namespace platform {

// A closed output (a pipe whose reader has gone) no longer ends the process: a write to it
// fails (EPIPE) and the program goes on. Called once, at the start of main. Nothing to do on
// Windows, where such a write only fails.
void IgnoreBrokenPipes();

// Buffers of 128 KiB or more (a sheet's reference rows, files unpacked ahead) are taken
// from the system and given back to it when freed, so that what one sheet frees does not stay
// with the process while the next one loads. Called once, at the start of main. On Linux,
// glibc's allocator would otherwise raise the size it maps directly after the first such
// buffer is freed, and serve the next ones from heaps it keeps. Nothing to do on Windows, whose
// heap gives large blocks back by itself.
void GiveLargeBuffersBack();

// Keeps the address space the process reserves small, so that a run works under a limit on it
// (ulimit -v; a 64-bit run needs about 28 MB and works in 128 MB): the threads the program
// starts get stacks of 512 KiB instead of the system's 8 MiB, and every thread allocates from
// one heap instead of glibc's per-thread arenas, each of which reserves 64 MiB. Called once,
// at the start of main, before any thread. Nothing to do on Windows, whose threads' stacks and
// heaps reserve little.
void ReserveLittleAddressSpace();

// Ends the process at once with `code`, after flushing the standard streams; no destructors,
// exit handlers or other shutdown processing run.
[[noreturn]] void ExitProcess(int code);

// Ends the run in order on SIGINT, SIGTERM and SIGHUP. The three are blocked in the calling
// thread, and so in every thread it starts later; one thread of their own waits for them
// (sigwait) and calls `stop` with the signal's number. `stop` runs on that ordinary thread, not
// in a signal handler: it may lock, write and delete. When it returns, the process ends by the
// same signal with its default action (exit status 128 + N, as shells and service managers
// expect). A signal ignored when the program started stays ignored. Called once, at the start
// of main, before any other thread; raises std::system_error, the signals left as they were,
// when no thread can be started. Nothing to do on Windows.
void StopOnSignals(std::function<void(int signal)> stop);

}  // namespace platform
