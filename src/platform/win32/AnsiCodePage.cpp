#include "platform/AnsiCodePage.h"

#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

TAnsiCodePage::TAnsiCodePage(int number) : number_(number), fromUtf16_(0x10000, -1) {
  CPINFO info{};
  if (number <= 0 || !::GetCPInfo(static_cast<UINT>(number), &info) || info.MaxCharSize != 1)
    throw std::invalid_argument("unknown single-byte code page " + std::to_string(number));
  std::array<bool, 256> defined{};
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    defined[byte] = ::MultiByteToWideChar(static_cast<UINT>(number), MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1;
    if (!defined[byte]) continue;
    toUtf16_[byte] = static_cast<char16_t>(out[0]);
    if (fromUtf16_[toUtf16_[byte]] < 0) fromUtf16_[toUtf16_[byte]] = static_cast<std::int16_t>(byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (defined[byte]) continue;
    toUtf16_[byte] = static_cast<char16_t>(byte);
    if (fromUtf16_[byte] < 0) fromUtf16_[byte] = static_cast<std::int16_t>(byte);
  }
}

// The system's ANSI code page; Windows-1252 when that is not a single-byte one.
const TAnsiCodePage& TAnsiCodePage::Current() {
  static const TAnsiCodePage current = [] {
    try {
      return TAnsiCodePage(static_cast<int>(::GetACP()));
    } catch (const std::exception&) {
      return TAnsiCodePage(1252);
    }
  }();
  return current;
}

std::string TAnsiCodePage::FromUtf16(std::u16string_view text) const {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A surrogate pair is one character, and none has an equivalent here.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      ++i;
    const std::int16_t byte = fromUtf16_[unit];
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

std::u16string TAnsiCodePage::ToUtf16(std::string_view text) const {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(toUtf16_[static_cast<unsigned char>(c)]);
  return wide;
}

}  // namespace nx::platform
