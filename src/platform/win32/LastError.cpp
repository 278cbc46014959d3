/*
 * Keeps an error code per thread, zero at first, apart from the system's own.
 */
#include "platform/LastError.h"

namespace nx::platform {

namespace {

thread_local int lastError = 0;

}  // namespace

int GetLastError() { return lastError; }

void SetLastError(int code) { lastError = code; }

}  // namespace nx::platform
