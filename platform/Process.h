// Ending the process, and what may end it unasked.
#pragma once

#include <functional>

namespace platform {

// A closed output (a pipe whose reader has gone) no longer ends the process: a write to it
// fails (EPIPE) and the program goes on. Called once, at the start of main. Nothing to do on
// Windows, where such a write only fails.
void IgnoreBrokenPipes();

// Ends the process at once with `code`, after flushing the standard streams; no destructors,
// exit handlers or other shutdown processing run.
[[noreturn]] void ExitProcess(int code);

// Ends the run in order on SIGINT, SIGTERM and SIGHUP. The three are blocked in the calling
// thread, and so in every thread it starts later; one thread of their own waits for them
// (sigwait) and calls `stop` with the signal's number. `stop` runs on that ordinary thread, not
// in a signal handler: it may lock, write and delete. When it returns, the process ends by the
// same signal with its default action (exit status 128 + N, as shells and service managers
// expect). A signal ignored when the program started stays ignored. Called once, at the start
// of main, before any other thread. Nothing to do on Windows.
void StopOnSignals(std::function<void(int signal)> stop);

}  // namespace platform
