// Automation strings are the system's: a host frees what a server returns.
#include "platform/AutoString.h"

#include "platform/win32/OleAutomationApi.h"

namespace nx::platform {

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) { return ::SysAllocStringLen(text, length); }

void SysFreeString(BSTR text) { ::SysFreeString(text); }

UINT SysStringLen(BSTR text) { return ::SysStringLen(text); }

BSTR AllocBstr(const std::u16string& text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string BstrText(BSTR text) {
  return text == nullptr ? std::u16string() : std::u16string(text, ::SysStringLen(text));
}

}  // namespace nx::platform
