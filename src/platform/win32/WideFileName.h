#pragma once

#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/Charset.h"
#include "platform/TextForm.h"

namespace nx::platform {

// A name as the wide functions of Windows take it.
inline std::wstring WideFileName(const std::string& name, TTextForm form) {
  const std::u16string wide =
      form == TTextForm::Utf8 ? Utf8ToUtf16(name) : TAnsiCodePage::Current().ToUtf16(name);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace nx::platform
