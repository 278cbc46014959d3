// Error information is the system's, kept per thread where script engines look for it.
#include "platform/ErrorInfo.h"

#include "platform/win32/OleAutomationApi.h"

namespace nx::platform {

HRESULT CreateErrorInfo(ICreateErrorInfo** info) { return ::CreateErrorInfo(info); }

HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info) { return ::SetErrorInfo(reserved, info); }

HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info) { return ::GetErrorInfo(reserved, info); }

}  // namespace nx::platform
