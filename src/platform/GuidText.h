/*
 * Parses GUID text in the header, so constant expressions can use it, and declares the reverse
 * conversion. Malformed text throws at run time and stops compilation in a constant expression.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/AutoTypes.h"

namespace nx::platform {

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (braces optional); usable at
// compile time for the fixed identifiers of a type library.
constexpr GUID ParseGuid(std::string_view text) {
  // Braces come off only as a pair around exactly 36 characters; a lone brace fails the length
  // check below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw std::invalid_argument("malformed GUID");
  std::size_t pos = 0;
  // Each call continues at the shared pos, so the fields must be read in text order.
  auto hex = [&](int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
      if (text[pos] == '-') ++pos;
      const char c = text[pos];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) throw std::invalid_argument("malformed GUID");
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  };
  GUID guid{};
  guid.Data1 = hex(8);
  guid.Data2 = static_cast<std::uint16_t>(hex(4));
  guid.Data3 = static_cast<std::uint16_t>(hex(4));
  // The hyphen at position 23 falls between the second and third bytes, where hex steps over it.
  for (auto& byte : guid.Data4) byte = static_cast<std::uint8_t>(hex(2));
  return guid;
}

// Registry form: braces, upper-case hexadecimal, groups 8-4-4-4-12.
std::string GuidToString(const GUID& guid);

}  // namespace nx::platform
