#include "platform/Process.h"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

namespace platform {

void IgnoreBrokenPipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

void GiveLargeBuffersBack() {
  // Setting the threshold also ends glibc's raising of it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void ExitProcess(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

void StopOnSignals(std::function<void(int signal)> stop) {
  sigset_t waited;
  sigemptyset(&waited);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction was {};
    if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaddset(&waited, signal);
  }
  if (::pthread_sigmask(SIG_BLOCK, &waited, nullptr) != 0) return;
  std::thread([waited, stop = std::move(stop)] {
    int signal = 0;
    while (::sigwait(&waited, &signal) != 0) {
    }
    stop(signal);
    std::fflush(nullptr);
    // The same signal again, now with its default action and let through on this thread.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
  }).detach();
}

}  // namespace platform
