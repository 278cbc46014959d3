#include "codec/Base64.h"

#include <array>
#include <cstdint>

#include "codec/Base64Blocks.h"
#include "codec/SixBitGroups.h"
#include "core/Exception.h"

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

using sixbit::ByteAt;
using sixbit::kNotAValue;
using sixbit::Shifted;
using sixbit::ShiftedTable;

constexpr ShiftedTable kLine0 = Shifted(kLineValues, 18), kLine1 = Shifted(kLineValues, 12),
                       kLine2 = Shifted(kLineValues, 6), kLine3 = Shifted(kLineValues, 0);
constexpr ShiftedTable kText0 = Shifted(kTextValues, 18), kText1 = Shifted(kTextValues, 12),
                       kText2 = Shifted(kTextValues, 6), kText3 = Shifted(kTextValues, 0);

constexpr sixbit::PairTable kPairs = sixbit::MakePairTable(Base64Alphabet);

[[noreturn]] void RaiseInvalidCharacter() { throw EInOutError("Invalid Character"); }


inline void Put3(std::uint8_t* dst, std::uint32_t v) {
  dst[0] = static_cast<std::uint8_t>(v >> 16);
  dst[1] = static_cast<std::uint8_t>(v >> 8);
  dst[2] = static_cast<std::uint8_t>(v);
}

// The same tables in store order, for the loops that decode eight characters with one store.
using sixbit::InStoreOrder;
constexpr ShiftedTable kLineStore0 = InStoreOrder(kLine0), kLineStore1 = InStoreOrder(kLine1),
                       kLineStore2 = InStoreOrder(kLine2), kLineStore3 = InStoreOrder(kLine3);
constexpr ShiftedTable kTextStore0 = InStoreOrder(kText0), kTextStore1 = InStoreOrder(kText1),
                       kTextStore2 = InStoreOrder(kText2), kTextStore3 = InStoreOrder(kText3);

// Four characters through four tables: the group's bits, with kNotAValue set when one of them is
// not a plain value.
inline std::uint32_t Group(const ShiftedTable& t0, const ShiftedTable& t1, const ShiftedTable& t2,
                           const ShiftedTable& t3, const char* src) {
  return t0[ByteAt(src, 0)] | t1[ByteAt(src, 1)] | t2[ByteAt(src, 2)] | t3[ByteAt(src, 3)];
}
inline std::uint32_t LineGroup(const char* src) { return Group(kLine0, kLine1, kLine2, kLine3, src); }
inline std::uint32_t LineStoreGroup(const char* src) {
  return Group(kLineStore0, kLineStore1, kLineStore2, kLineStore3, src);
}
inline std::uint32_t TextGroup(const char* src) { return Group(kText0, kText1, kText2, kText3, src); }
inline std::uint32_t TextStoreGroup(const char* src) {
  return Group(kTextStore0, kTextStore1, kTextStore2, kTextStore3, src);
}

// Decodes eight characters of a group pair at dst (six bytes and two scratch bytes after them).
inline void Put6(std::uint8_t* dst, std::uint32_t first, std::uint32_t second) {
  sixbit::StoreTwoGroups(reinterpret_cast<char*>(dst), first, second);
}

// Writes the padded encoding of n bytes to dst, which holds 4 * ceil(n / 3) characters.
void EncodeInto(const char* src, std::size_t n, char* dst) {
  const std::size_t fast = base64blocks::EncodeAlphabetBlocks(src, n, dst);
  dst += fast / 3 * 4;
  const std::size_t i = fast + sixbit::EncodeWholeGroups(src + fast, n - fast, dst, kPairs);
  const std::size_t rest = n - i;
  if (rest == 0) return;
  const std::uint32_t v = (std::uint32_t{ByteAt(src, i)} << 16) | (rest == 2 ? std::uint32_t{ByteAt(src, i + 1)} << 8 : 0);
  dst[0] = Base64Alphabet[v >> 18];
  dst[1] = Base64Alphabet[(v >> 12) & 63];
  dst[2] = rest == 2 ? Base64Alphabet[(v >> 6) & 63] : '=';
  dst[3] = '=';
}

}  // namespace

int Base64CharValue(char ch) {
  const std::uint8_t value = kLineValues[static_cast<unsigned char>(ch)];
  if (value == kInvalid) RaiseInvalidCharacter();
  return value;
}

std::size_t EncodeBase64Line(std::string_view data, char* out) {
  EncodeInto(data.data(), data.size(), out);
  return 4 * ((data.size() + 2) / 3);
}

void EncodeBase64Line(std::string_view data, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + 4 * ((data.size() + 2) / 3));
  EncodeInto(data.data(), data.size(), out.data() + old);
}

std::string EncodeBase64Line(std::string_view data) {
  std::string out;
  EncodeBase64Line(data, out);
  return out;
}

std::size_t DecodeBase64Line(std::string_view line, char* out) {
  const std::size_t n = line.size();
  const char* src = line.data();
  const std::size_t groups = n / 4;
  const std::size_t rest = n % 4;
  auto* dst = reinterpret_cast<std::uint8_t*>(out);

  // Whole blocks of alphabet characters first; a block the vector step leaves (a pad inside the line,
  // an invalid character) and the rest go through the tables.
  const std::size_t fast = base64blocks::DecodeAlphabetBlocks(src, groups * 4, dst);
  src += fast;
  dst += fast / 4 * 3;

  std::uint32_t seen = 0;  // ORs every group; kNotAValue marks an invalid character
  std::size_t g = fast / 4;
  // Eight characters give six bytes; the eight-byte store ends at most at the eighth byte of out,
  // which holds as many bytes as the line has characters.
  for (; g + 2 <= groups; g += 2, src += 8, dst += 6) {
    const std::uint32_t first = LineStoreGroup(src);
    const std::uint32_t second = LineStoreGroup(src + 4);
    seen |= first | second;
    Put6(dst, first, second);
  }
  if (g < groups) {
    const std::uint32_t v = LineGroup(src);
    seen |= v;
    Put3(dst, v);
    src += 4;
    dst += 3;
  }
  // Left-over characters r = 1..3 carry 6r bits, which fill r bytes once padded with 0 bits.
  if (rest > 0) {
    const std::uint32_t v = kLine0[ByteAt(src, 0)] | (rest > 1 ? kLine1[ByteAt(src, 1)] : 0) |
                            (rest > 2 ? kLine2[ByteAt(src, 2)] : 0);
    seen |= v;
    dst[0] = static_cast<std::uint8_t>(v >> 16);
    if (rest > 1) dst[1] = static_cast<std::uint8_t>(v >> 8);
    if (rest > 2) dst[2] = static_cast<std::uint8_t>(v);
  }
  if (seen & kNotAValue) RaiseInvalidCharacter();

  const std::size_t produced = 3 * groups + rest;
  std::size_t pads = 0;
  while (pads < n && line[n - 1 - pads] == '=') ++pads;
  return produced - (pads < produced ? pads : produced);
}

void DecodeBase64Line(std::string_view line, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + line.size());
  try {
    out.resize(old + DecodeBase64Line(line, out.data() + old));
  } catch (const EInOutError&) {
    out.resize(old);
    throw;
  }
}

std::string DecodeBase64Line(std::string_view line) {
  std::string out;
  DecodeBase64Line(line, out);
  return out;
}

void EncodeBase64Text(std::string_view s, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + 4 * ((s.size() + 2) / 3));
  EncodeInto(s.data(), s.size(), out.data() + old);
}

std::string EncodeBase64Text(std::string_view s) {
  std::string out;
  EncodeBase64Text(s, out);
  return out;
}

void DecodeBase64Text(std::string_view s, std::string& out) {
  const std::size_t n = s.size();
  const char* src = s.data();
  const std::size_t old = out.size();
  // At most 3 bytes per 4 counted characters, and room for the scratch bytes of the last Put6 or
  // block store.
  out.resize(old + n / 4 * 3 + 8);
  auto* const begin = reinterpret_cast<std::uint8_t*>(out.data() + old);
  std::uint8_t* dst = begin;

  std::uint32_t acc = 0;
  int count = 0;
  int pads = 0;
  // Before the last two positions "=" is skipped like any non-alphabet character, so a group of four
  // alphabet characters can be decoded at once.
  const std::size_t padFrom = n >= 2 ? n - 2 : 0;
  std::size_t k = 0;
  while (k < padFrom) {
    if (count == 0) {
      const std::size_t fast = base64blocks::DecodeAlphabetBlocks(src + k, padFrom - k, dst);
      k += fast;
      dst += fast / 4 * 3;
      while (k + 8 <= padFrom) {
        const std::uint32_t first = TextStoreGroup(src + k);
        const std::uint32_t second = TextStoreGroup(src + k + 4);
        if ((first | second) & kNotAValue) break;
        Put6(dst, first, second);
        dst += 6;
        k += 8;
      }
      while (k + 4 <= padFrom) {
        const std::uint32_t v = TextGroup(src + k);
        if (v & kNotAValue) break;
        Put3(dst, v);
        dst += 3;
        k += 4;
      }
      if (k >= padFrom) break;
    }
    const std::uint8_t v = kTextValues[ByteAt(src, k++)];
    if (v >= 64) continue;
    acc = acc << 6 | v;
    if (++count == 4) {
      Put3(dst, acc);
      dst += 3;
      acc = 0;
      count = 0;
    }
  }
  for (; k < n; ++k) {
    const std::uint8_t v = kTextValues[ByteAt(src, k)];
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
  out.resize(old + static_cast<std::size_t>(dst - begin));
}

std::string DecodeBase64Text(std::string_view s) {
  std::string out;
  DecodeBase64Text(s, out);
  return out;
}

}  // namespace nx
