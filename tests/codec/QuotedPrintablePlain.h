#pragma once

// Plain versions of the quoted-printable algorithms, with 1-based positions as in their
// description: the yardstick the fast codec is checked against by the tests and the fuzzer.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace nx::test {

using Lines = std::vector<std::string>;

inline bool IsCrOrLf(char ch) { return ch == '\r' || ch == '\n'; }

inline std::string PlainEscape(std::string_view segment) {
  std::string out;
  for (unsigned char b : segment) {
    if (b < 32 || b == '.' || b == '=' || b >= 128) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "=%02X", b);
      out += escape;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

inline void PlainSplit(const std::string& paragraph, Lines& lines) {
  if (paragraph.empty()) {
    lines.push_back("");
    return;
  }
  auto at = [&](std::size_t position) { return paragraph[position - 1]; };
  const std::size_t end = paragraph.size() + 1;  // just after the last byte
  std::size_t start = 1;
  for (;;) {
    const std::size_t limit = start + 65;
    if (limit > end) {
      lines.push_back(PlainEscape(paragraph.substr(start - 1)));
      return;
    }
    std::size_t next = start + 65;
    for (std::size_t q = limit; q >= start + 1; --q) {
      if (q < end && at(q) == ' ') {
        next = q;
        break;
      }
    }
    lines.push_back(PlainEscape(paragraph.substr(start - 1, next - start)) + "=");
    start = next;
  }
}

// Returns false when a paragraph was too large; the lines made before it stay.
inline bool PlainEncode(const std::string& stream, Lines& lines) {
  std::size_t position = 0;
  while (position < stream.size()) {
    std::string paragraph;
    for (;;) {
      const char b = stream[position++];
      const bool last = position == stream.size();
      if (!last && IsCrOrLf(b)) {
        if (!IsCrOrLf(stream[position++])) --position;
        break;
      }
      if (paragraph.size() == 24575) return false;
      paragraph += b;
      if (last) break;
    }
    PlainSplit(paragraph, lines);
  }
  return true;
}

inline std::string PlainDecodeLine(const std::string& s) {
  auto isHex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  std::string out;
  std::size_t i = 1;
  const std::size_t length = s.size();
  while (i <= length) {
    if (i <= length - 1 && s[i - 1] == '=') {
      const std::string digits = s.substr(i, 2);
      if (std::all_of(digits.begin(), digits.end(), isHex)) {
        out += static_cast<char>(std::stoi(digits, nullptr, 16));
        i += 1 + digits.size();
        continue;
      }
    }
    out += s[i - 1];
    ++i;
  }
  return out;
}

// Returns false when a paragraph was too large; the paragraphs written before it stay in out.
inline bool PlainDecode(const Lines& lines, std::string& out) {
  std::size_t i = 0;
  while (i < lines.size()) {
    std::string paragraph;
    while (i < lines.size()) {
      const std::string line = lines[i++].substr(0, 255);
      if (!line.empty() && line.back() == '=') {
        paragraph += PlainDecodeLine(line.substr(0, line.size() - 1));
        if (paragraph.size() > 24574) return false;
        continue;
      }
      std::string decoded = PlainDecodeLine(line);
      if (decoded.empty() || decoded.back() != 26) decoded += "\r\n";
      paragraph += decoded;
      if (paragraph.size() > 24574) return false;
      break;
    }
    out += paragraph;
  }
  return true;
}

}  // namespace nx::test
