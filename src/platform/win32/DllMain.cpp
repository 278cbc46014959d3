// The module's entry point does nothing but note the detach: everything else
// (the socket library, windows) is set up at first use and taken down outside
// the loader lock.
#include <atomic>

#include "platform/win32/ModuleDetach.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

std::atomic<bool> detaching{false};

}  // namespace

bool ModuleDetaching() { return detaching.load(); }

}  // namespace nx::platform

// The C runtime calls this before it destroys the module's static objects.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) nx::platform::detaching = true;
  return TRUE;
}
