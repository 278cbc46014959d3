#pragma once

// yEnc one character at a time, as the format is written down: the reference
// the fast codec is checked against by the tests and the fuzz target.

#include <string>
#include <string_view>

namespace nx::test {

inline std::string PlainEncode(std::string_view data, std::size_t lineLength) {
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i] + 42);
    const bool edge = column == 0 || column + 1 >= lineLength || i + 1 == data.size();
    const bool critical = c == 0 || c == '\n' || c == '\r' || c == '=';
    if (critical || (edge && (c == ' ' || c == '\t')) || (column == 0 && c == '.')) {
      out += '=';
      out += static_cast<char>(c + 64);
      column += 2;
    } else {
      out += static_cast<char>(c);
      ++column;
    }
    if (column >= lineLength) {
      out += "\r\n";
      column = 0;
    }
  }
  if (column != 0) out += "\r\n";
  return out;
}

// Line breaks are dropped, and so is an "=" before one or at the end.
inline std::string PlainDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') continue;
    if (c != '=') {
      out += static_cast<char>(c - 42);
    } else if (i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n') {
      out += static_cast<char>(text[++i] - 64 - 42);
    }
  }
  return out;
}

}  // namespace nx::test
