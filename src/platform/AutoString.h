#pragma once

#include <string>

#include "platform/AutoTypes.h"

namespace nx::platform {

// Automation strings: UTF-16 characters preceded by their length in bytes
// (32 bits) and followed by a null character; a BSTR points at the first
// character. A null BSTR is the empty string.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// A new BSTR with the characters of text / the characters of a BSTR.
BSTR AllocBstr(const std::u16string& text);
std::u16string BstrText(BSTR text);

}  // namespace nx::platform
