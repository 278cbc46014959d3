/*
 * Asks Windows to convert each of the 256 bytes on its own and hands the resulting table to Build.
 * Current makes one such page at first use and returns that same object afterwards.
 */
#include "platform/AnsiCodePage.h"

#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

TAnsiCodePage::TAnsiCodePage(int number) : number_(number), fromUtf16_(0x10000, -1) {
  CPINFO info{};
  // Zero is refused because Windows would read it as "the current ANSI page".
  if (number <= 0 || !::GetCPInfo(static_cast<UINT>(number), &info) || info.MaxCharSize != 1)
    throw std::invalid_argument("unknown single-byte code page " + std::to_string(number));
  std::array<std::optional<char16_t>, 256> units;
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    // A byte that the system refuses to convert leaves its entry empty.
    if (::MultiByteToWideChar(static_cast<UINT>(number), MB_ERR_INVALID_CHARS, &in, 1, out, 2) == 1)
      units[byte] = static_cast<char16_t>(out[0]);
  }
  Build(units);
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

}  // namespace nx::platform
