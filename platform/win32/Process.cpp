#include "platform/Process.h"

#include "platform/win32/Windows.h"

#include <cstdio>
#include <iostream>

namespace platform {

void IgnoreBrokenPipes() {}

void GiveLargeBuffersBack() {}

void ReserveLittleAddressSpace() {}

// A console's Ctrl+C ends the process as before: the lock goes with it, and the next run
// takes the lock file over.
void StopOnSignals(std::function<void(int signal)>) {}

void ExitProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace platform
