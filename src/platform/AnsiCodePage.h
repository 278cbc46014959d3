#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Charset.h"

namespace nx::platform {

// An ANSI code page: the conversion between automation strings (UTF-16) and
// the 8-bit text every layer below the interface works on by default.
// A single-byte code page goes by tables: bytes it leaves undefined stand
// for the code point of the same number (0x81 <-> U+0081), as on Windows, so
// any byte survives a round trip. A multi-byte one (932, 936, 949, 950) goes
// through the charset layer; its invalid bytes read as U+FFFD. Either way a
// character without an equivalent becomes "?".
class TAnsiCodePage {
 public:
  // Throws std::invalid_argument for a number that names no code page the
  // system's converter knows.
  explicit TAnsiCodePage(int number);

  // On Windows the system's ANSI code page; elsewhere the one named by
  // AUTOMATION_CODEPAGE. Windows-1252 when that is not usable. Built once
  // per process.
  static const TAnsiCodePage& Current();

  int Number() const { return number_; }
  std::string FromUtf16(std::u16string_view text) const;
  std::u16string ToUtf16(std::string_view text) const;
  // The code page's one byte for a character; nothing when it has none.
  std::optional<char> ByteOf(char32_t character) const;

 private:
  // Each byte's one UTF-16 unit as the system's converter gives it, nothing
  // for a byte the code page leaves undefined; false for a multi-byte code
  // page. Throws std::invalid_argument for an unknown one.
  static bool SingleByteUnits(int number, std::array<std::optional<char16_t>, 256>& units);
  // Fills both tables from those units.
  void Build(const std::array<std::optional<char16_t>, 256>& units);

  int number_;
  std::optional<TCharset> multiByte_;
  std::array<char16_t, 256> toUtf16_{};
  std::vector<std::int16_t> fromUtf16_;  // indexed by code unit; -1 where none
};

}  // namespace nx::platform
