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

void ReserveLittleAddressSpace() {
  // The program's own threads run short call chains (reading, unpacking, closing, loading a
  // store, the stop): a small stack is plenty, and each thread reserved the system's 8 MiB.
  constexpr std::size_t kThreadStack = 512 * 1024;
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    if (::pthread_attr_setstacksize(&attributes, kThreadStack) == 0)
      (void)::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
  }
  // A thread's first allocation while another allocates would otherwise make a new arena and
  // reserve 64 MiB of address space for it, up to eight per processor. The threads allocate
  // little (a prepared file each, mostly), so sharing one heap costs nothing measurable.
  mallopt(M_ARENA_MAX, 1);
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
  // Without the thread (no memory for its stack) the signals are let through again, as
  // nobody would take them, and the failure goes to the caller.
  struct Unblock {
    const sigset_t& set;
    bool done = false;
    ~Unblock() {
      if (!done) ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
  } unblock{waited};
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
  unblock.done = true;
}

}  // namespace platform
