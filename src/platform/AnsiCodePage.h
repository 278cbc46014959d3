#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nx::platform {

// A single-byte ANSI code page: the conversion between automation strings
// (UTF-16) and the 8-bit text every layer below the interface works on.
// Bytes the code page leaves undefined stand for the code point of the same
// number (0x81 <-> U+0081), as on Windows, so any byte survives a round trip;
// a character without an equivalent becomes "?".
class TAnsiCodePage {
 public:
  // Throws std::invalid_argument for a number that names no single-byte code
  // page the system's converter knows.
  explicit TAnsiCodePage(int number);

  // The code page named by AUTOMATION_CODEPAGE, Windows-1252 when the variable
  // is unset or names no usable code page. Built once per process.
  static const TAnsiCodePage& Current();

  int Number() const { return number_; }
  std::string FromUtf16(std::u16string_view text) const;
  std::u16string ToUtf16(std::string_view text) const;

 private:
  // Fills both tables from the system's answer for each byte: its one UTF-16
  // unit, or nothing for a byte the code page leaves undefined.
  void Build(const std::array<std::optional<char16_t>, 256>& units);

  int number_;
  std::array<char16_t, 256> toUtf16_{};
  std::vector<std::int16_t> fromUtf16_;  // indexed by code unit; -1 where none
};

}  // namespace nx::platform
