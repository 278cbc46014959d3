#pragma once

#include "platform/AutoInterfaces.h"

namespace nx::platform {

// A new, empty error-information record (both its interfaces on one object).
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes info (may be null) the calling thread's current error information.
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Hands over the calling thread's current error information and clears it;
// S_FALSE with a null result when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);

}  // namespace nx::platform
