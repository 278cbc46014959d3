#include "codec/UUCode.h"

#include <array>
#include <cstdint>

#include "codec/Exception.h"

namespace nx {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < UUAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(UUAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  table[' '] = 0;
  return table;
}();

inline std::uint8_t Byte(const char* p, std::size_t i) { return static_cast<std::uint8_t>(p[i]); }

inline char Digit(std::uint32_t value) { return UUAlphabet[value & 63]; }

bool IsHexDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An optional sign and decimal digits, or "$" and hexadecimal digits.
bool IsInteger(std::string_view text) {
  bool (*isDigit)(char) = IsDecimalDigit;
  if (!text.empty() && text.front() == '$') {
    isDigit = IsHexDigit;
    text.remove_prefix(1);
  } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char ch : text) {
    if (!isDigit(ch)) return false;
  }
  return true;
}

bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= ' '; }

}  // namespace

int UUCharValue(char ch) {
  const std::uint8_t value = kValues[static_cast<unsigned char>(ch)];
  if (value == kInvalid) throw EInOutError("Invalid Character");
  return value;
}

bool IsUUBeginLine(std::string_view line) {
  if (line.size() < 5) return false;
  static constexpr std::string_view kBegin = "BEGIN";
  for (std::size_t i = 0; i < kBegin.size(); ++i) {
    char ch = line[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != kBegin[i]) return false;
  }
  if (line.size() < 9) return false;
  std::string_view rest = line.substr(5);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  return IsInteger(rest.substr(0, 3));
}

std::string UUBeginFileName(std::string_view line) {
  // "begin", a space, a three-digit mode and a space.
  static constexpr std::size_t kPrefix = 10;
  if (line.size() <= kPrefix) return {};
  const std::string_view rest = line.substr(kPrefix);
  if (rest.front() != '"') return std::string(rest);
  const std::size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return {};
  return std::string(rest.substr(1, close - 1));
}

void EncodeUULine(std::string_view data, std::string& out) {
  const std::size_t n = data.size();
  if (n > UULineBytes) throw Exception("Too many bytes for a uuencoded line");
  const std::size_t chars = n == UULineBytes ? 60 : 4 * n / 3 + 1;
  const std::size_t old = out.size();
  out.resize(old + 1 + chars);
  char* dst = out.data() + old;
  *dst++ = UUAlphabet[n];

  const char* src = data.data();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3, dst += 4) {
    const std::uint32_t v = (std::uint32_t{Byte(src, i)} << 16) | (std::uint32_t{Byte(src, i + 1)} << 8) |
                            Byte(src, i + 2);
    dst[0] = Digit(v >> 18);
    dst[1] = Digit(v >> 12);
    dst[2] = Digit(v >> 6);
    dst[3] = Digit(v);
  }
  // The tail: 1 byte gives 2 characters, 2 bytes give 3; after whole groups of a short line one
  // character of 0 bits follows.
  const std::size_t rest = n - i;
  const std::uint32_t v = rest == 0 ? 0
                                    : (std::uint32_t{Byte(src, i)} << 16) |
                                          (rest == 2 ? std::uint32_t{Byte(src, i + 1)} << 8 : 0);
  const std::size_t tail = chars - 4 * (i / 3);
  for (std::size_t t = 0; t < tail; ++t) dst[t] = Digit(v >> (18 - 6 * t));
}

std::string EncodeUULine(std::string_view data) {
  std::string out;
  EncodeUULine(data, out);
  return out;
}

void DecodeUULine(std::string_view line, std::string& out) {
  if (line.empty()) return;
  const std::size_t n = static_cast<std::size_t>(UUCharValue(line.front()));
  if (n > UULineBytes) return;
  std::string_view chars = line.substr(1);
  if (n == UULineBytes) chars = chars.substr(0, 60);

  std::uint8_t seen = 0;
  for (char ch : chars) seen |= kValues[static_cast<unsigned char>(ch)];
  if (seen & 0x80) throw EInOutError("Invalid Character");

  const std::size_t old = out.size();
  out.resize(old + n);
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + old);
  const char* src = chars.data();
  const std::size_t available = chars.size();
  // Whole groups of four characters that are all present give three bytes each.
  std::size_t written = 0;
  std::size_t c = 0;
  for (; written + 3 <= n && c + 4 <= available; written += 3, c += 4) {
    const std::uint32_t v = (std::uint32_t{kValues[Byte(src, c)]} << 18) |
                            (std::uint32_t{kValues[Byte(src, c + 1)]} << 12) |
                            (std::uint32_t{kValues[Byte(src, c + 2)]} << 6) | kValues[Byte(src, c + 3)];
    dst[written] = static_cast<std::uint8_t>(v >> 16);
    dst[written + 1] = static_cast<std::uint8_t>(v >> 8);
    dst[written + 2] = static_cast<std::uint8_t>(v);
  }
  // The rest, with missing characters read as 0.
  while (written < n) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k, ++c) {
      v = v << 6 | (c < available ? kValues[Byte(src, c)] : 0u);
    }
    for (int b = 0; b < 3 && written < n; ++b) dst[written++] = static_cast<std::uint8_t>(v >> (16 - 8 * b));
  }
}

std::string DecodeUULine(std::string_view line) {
  std::string out;
  DecodeUULine(line, out);
  return out;
}

}  // namespace nx
