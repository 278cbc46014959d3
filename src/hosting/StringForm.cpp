#include "hosting/StringForm.h"

#include "platform/AnsiCodePage.h"
#include "platform/Charset.h"

namespace nx::hosting {

std::string StringFromUtf16(std::u16string_view text, TTextForm form) {
  if (form == TTextForm::Utf8) return platform::Utf16ToUtf8(text);
  return platform::TAnsiCodePage::Current().FromUtf16(text);
}

std::u16string StringToUtf16(std::string_view text, TTextForm form) {
  if (form == TTextForm::Utf8) return platform::Utf8ToUtf16(text);
  return platform::TAnsiCodePage::Current().ToUtf16(text);
}

}  // namespace nx::hosting
