#pragma once

#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/Charset.h"
#include "platform/TextForm.h"

namespace nx::platform {

// A name as Linux spells it: UTF-8; text of the ANSI code page is converted.
inline std::string SystemFileName(const std::string& name, TTextForm form) {
  if (form == TTextForm::Utf8) return name;
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return Utf16ToUtf8(TAnsiCodePage::Current().ToUtf16(name));
  return name;
}

}  // namespace nx::platform
