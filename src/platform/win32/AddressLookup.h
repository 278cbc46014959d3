#pragma once

#include <string>

#include "platform/WinsockApi.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

// The resolver and IPv6 sockets come from the system's socket library
// (ws2_32.dll), loaded by name on first use and kept until the process ends;
// wsock32.dll offers neither. The servers still import no socket library.
FARPROC SystemSocketFunction(const char* name);

// Runs getaddrinfo for name on a thread of its own and posts message to
// window with the request's handle and the error in the high word; 0 when no
// thread could start.
AsyncHandle StartAddressLookup(HWND window, unsigned message, const std::string& name);
// At the completion: moves the addresses found into notification.found.
void TakeAddressLookupResult(Notification& notification);
// Stops a lookup of ours from being posted; false when request is not one of ours.
bool CancelAddressLookup(AsyncHandle request);

}  // namespace nx::platform
