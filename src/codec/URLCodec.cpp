#include "codec/URLCodec.h"

#include <array>
#include <cstdint>

#include "codec/Exception.h"

namespace nx {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr std::array<bool, 256> BuildCopied() {
  std::array<bool, 256> copied{};
  for (int c = 'A'; c <= 'Z'; ++c) copied[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) copied[c] = true;
  for (int c = '0'; c <= '9'; ++c) copied[c] = true;
  for (char c : std::string_view("!$'()*-._@")) copied[static_cast<unsigned char>(c)] = true;
  return copied;
}

// Value of a hexadecimal digit, or -1.
constexpr std::array<std::int8_t, 256> BuildHexValues() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return values;
}

constexpr std::array<bool, 256> kCopied = BuildCopied();
constexpr std::array<std::int8_t, 256> kHexValue = BuildHexValues();

std::size_t Index(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::string URLEncodeText(std::string_view text) {
  std::size_t size = 0;
  for (char c : text) size += (kCopied[Index(c)] || c == ' ') ? 1 : 3;

  std::string result(size, '\0');
  char* out = result.data();
  for (char c : text) {
    if (kCopied[Index(c)]) {
      *out++ = c;
    } else if (c == ' ') {
      *out++ = '+';
    } else {
      out[0] = '%';
      out[1] = kHexDigits[Index(c) >> 4];
      out[2] = kHexDigits[Index(c) & 0xF];
      out += 3;
    }
  }
  return result;
}

std::string URLDecodeText(std::string_view text) {
  std::string result(text.size(), '\0');
  char* out = result.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const char c = text[i];
    if (c == '+') {
      *out++ = ' ';
      ++i;
    } else if (c != '%') {
      *out++ = c;
      ++i;
    } else if (i + 1 < size && text[i + 1] == '%') {
      *out++ = '%';
      i += 2;
    } else if (i + 2 < size) {
      const int high = kHexValue[Index(text[i + 1])];
      const int low = kHexValue[Index(text[i + 2])];
      if (high < 0 || low < 0) {
        throw EConvertError("'$" + std::string(text.substr(i + 1, 2)) + "' is not a valid integer value");
      }
      *out++ = static_cast<char>(high << 4 | low);
      i += 3;
    } else {
      // A "%" too close to the end to hold an escape: the rest stays as it is.
      while (i < size) *out++ = text[i++];
    }
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

}  // namespace nx
