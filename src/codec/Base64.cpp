#include "codec/Base64.h"

#include <array>
#include <cstdint>

#include "codec/Exception.h"

namespace nx {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kPad = 0x40;

// Character -> value for the line decoder: "=" reads as 63, everything else outside the alphabet
// is invalid.
constexpr std::array<std::uint8_t, 256> kLineValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < Base64Alphabet.size(); ++i) {
    table[static_cast<unsigned char>(Base64Alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  table['='] = 63;
  return table;
}();

// Character -> value for the text decoder: "=" is marked as pad, everything else outside the
// alphabet is skipped.
constexpr std::array<std::uint8_t, 256> kTextValues = [] {
  std::array<std::uint8_t, 256> table = kLineValues;
  table['='] = kPad;
  return table;
}();

[[noreturn]] void RaiseInvalidCharacter() { throw EInOutError("Invalid Character"); }

inline std::uint8_t Byte(const char* p, std::size_t i) { return static_cast<std::uint8_t>(p[i]); }

// Writes the padded encoding of n bytes to dst, which holds 4 * ceil(n / 3) characters.
void EncodeInto(const char* src, std::size_t n, char* dst) {
  const char* alphabet = Base64Alphabet.data();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const std::uint32_t v = (std::uint32_t{Byte(src, i)} << 16) | (std::uint32_t{Byte(src, i + 1)} << 8) |
                            Byte(src, i + 2);
    dst[0] = alphabet[v >> 18];
    dst[1] = alphabet[(v >> 12) & 63];
    dst[2] = alphabet[(v >> 6) & 63];
    dst[3] = alphabet[v & 63];
    dst += 4;
  }
  const std::size_t rest = n - i;
  if (rest == 0) return;
  const std::uint32_t v = (std::uint32_t{Byte(src, i)} << 16) | (rest == 2 ? std::uint32_t{Byte(src, i + 1)} << 8 : 0);
  dst[0] = alphabet[v >> 18];
  dst[1] = alphabet[(v >> 12) & 63];
  dst[2] = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
  dst[3] = '=';
}

}  // namespace

int Base64CharValue(char ch) {
  const std::uint8_t value = kLineValues[static_cast<unsigned char>(ch)];
  if (value == kInvalid) RaiseInvalidCharacter();
  return value;
}

void EncodeBase64Line(std::string_view data, std::string& out) {
  if (data.empty()) return;
  const std::size_t old = out.size();
  out.resize(old + 4 * ((data.size() + 2) / 3));
  EncodeInto(data.data(), data.size(), out.data() + old);
}

std::string EncodeBase64Line(std::string_view data) {
  std::string out;
  EncodeBase64Line(data, out);
  return out;
}

void DecodeBase64Line(std::string_view line, std::string& out) {
  const std::size_t n = line.size();
  if (n == 0) return;
  const char* src = line.data();
  const std::size_t groups = n / 4;
  const std::size_t rest = n % 4;
  const std::size_t old = out.size();
  // Left-over characters r = 1..3 carry 6r bits, which fill r bytes once padded with 0 bits.
  out.resize(old + 3 * groups + rest);
  auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + old);

  std::uint8_t seen = 0;  // ORs every value; kInvalid sets the top bit
  for (std::size_t g = 0; g < groups; ++g, src += 4, dst += 3) {
    const std::uint8_t a = kLineValues[Byte(src, 0)];
    const std::uint8_t b = kLineValues[Byte(src, 1)];
    const std::uint8_t c = kLineValues[Byte(src, 2)];
    const std::uint8_t d = kLineValues[Byte(src, 3)];
    seen |= a | b | c | d;
    dst[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
    dst[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
    dst[2] = static_cast<std::uint8_t>(c << 6 | d);
  }
  if (rest > 0) {
    const std::uint8_t a = kLineValues[Byte(src, 0)];
    const std::uint8_t b = rest > 1 ? kLineValues[Byte(src, 1)] : 0;
    const std::uint8_t c = rest > 2 ? kLineValues[Byte(src, 2)] : 0;
    seen |= a | b | c;
    dst[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
    if (rest > 1) dst[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
    if (rest > 2) dst[2] = static_cast<std::uint8_t>(c << 6);
  }
  if (seen & 0x80) {
    out.resize(old);
    RaiseInvalidCharacter();
  }

  std::size_t pads = 0;
  while (pads < n && line[n - 1 - pads] == '=') ++pads;
  const std::size_t produced = out.size() - old;
  out.resize(out.size() - (pads < produced ? pads : produced));
}

std::string DecodeBase64Line(std::string_view line) {
  std::string out;
  DecodeBase64Line(line, out);
  return out;
}

std::string EncodeBase64Text(std::string_view s) {
  std::string out(4 * ((s.size() + 2) / 3), '\0');
  EncodeInto(s.data(), s.size(), out.data());
  return out;
}

std::string DecodeBase64Text(std::string_view s) {
  const std::size_t n = s.size();
  const char* src = s.data();
  // At most 3 bytes per 4 counted characters.
  std::string out(n / 4 * 3 + 3, '\0');
  auto* const begin = reinterpret_cast<std::uint8_t*>(out.data());
  std::uint8_t* dst = begin;

  std::uint32_t acc = 0;
  int count = 0;
  int pads = 0;
  // Before the last two positions "=" is skipped like any non-alphabet character, so a group of four
  // alphabet characters can be decoded at once.
  const std::size_t padFrom = n >= 2 ? n - 2 : 0;
  std::size_t k = 0;
  while (k < padFrom) {
    if (count == 0 && k + 4 <= padFrom) {
      const std::uint8_t a = kTextValues[Byte(src, k)];
      const std::uint8_t b = kTextValues[Byte(src, k + 1)];
      const std::uint8_t c = kTextValues[Byte(src, k + 2)];
      const std::uint8_t d = kTextValues[Byte(src, k + 3)];
      if ((a | b | c | d) < 64) {
        dst[0] = static_cast<std::uint8_t>(a << 2 | b >> 4);
        dst[1] = static_cast<std::uint8_t>(b << 4 | c >> 2);
        dst[2] = static_cast<std::uint8_t>(c << 6 | d);
        dst += 3;
        k += 4;
        continue;
      }
    }
    const std::uint8_t v = kTextValues[Byte(src, k++)];
    if (v >= 64) continue;
    acc = acc << 6 | v;
    if (++count == 4) {
      dst[0] = static_cast<std::uint8_t>(acc >> 16);
      dst[1] = static_cast<std::uint8_t>(acc >> 8);
      dst[2] = static_cast<std::uint8_t>(acc);
      dst += 3;
      acc = 0;
      count = 0;
    }
  }
  for (; k < n; ++k) {
    const std::uint8_t v = kTextValues[Byte(src, k)];
    if (v < 64) {
      acc = acc << 6 | v;
    } else if (v == kPad) {
      acc <<= 6;
      ++pads;
    } else {
      continue;
    }
    if (++count == 4) {
      const int bytes = 3 - pads;
      for (int b = 0; b < bytes; ++b) *dst++ = static_cast<std::uint8_t>(acc >> (16 - 8 * b));
      acc = 0;
      count = 0;
      pads = 0;
    }
  }
  out.resize(static_cast<std::size_t>(dst - begin));
  return out;
}

}  // namespace nx
