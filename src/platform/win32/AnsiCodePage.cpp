#include "platform/AnsiCodePage.h"

#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

bool TAnsiCodePage::SingleByteUnits(int number, std::array<std::optional<char16_t>, 256>& units) {
  CPINFO info{};
  if (number <= 0 || !::GetCPInfo(static_cast<UINT>(number), &info))
    throw std::invalid_argument("unknown code page " + std::to_string(number));
  if (info.MaxCharSize != 1) return false;
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    if (::MultiByteToWideChar(static_cast<UINT>(number), MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1)
      units[byte] = static_cast<char16_t>(out[0]);
  }
  return true;
}

// The system's ANSI code page, multi-byte ones included; Windows-1252 when
// the charset layer does not know it.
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

}  // namespace nx::platform
