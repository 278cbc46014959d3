#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "codec/ByteOrder.h"
#include "codec/ByteScan.h"

// Table machinery shared by the codecs that write three bytes as four 6-bit characters
// (Base64 and uuencode); each codec supplies its own alphabet.
namespace nx::sixbit {

inline std::uint8_t ByteAt(const char* p, std::size_t i) { return static_cast<std::uint8_t>(p[i]); }

// The two characters of every 12-bit value, as they lie in memory.
using PairTable = std::array<std::uint16_t, 4096>;
constexpr PairTable MakePairTable(std::string_view alphabet) {
  PairTable table{};
  for (std::size_t v = 0; v < 4096; ++v) table[v] = byteorder::Pair(alphabet[v >> 6], alphabet[v & 63]);
  return table;
}

// Character -> value already shifted into its place among four (shift 18, 12, 6 or 0); a character
// that is not a plain value (64 or above in values) sets bit 24, so one OR over a group tells
// whether all four were valid.
inline constexpr std::uint32_t kNotAValue = 1u << 24;
using ShiftedTable = std::array<std::uint32_t, 256>;
constexpr ShiftedTable Shifted(const std::array<std::uint8_t, 256>& values, int shift) {
  ShiftedTable table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = values[c] < 64 ? std::uint32_t{values[c]} << shift : kNotAValue;
  return table;
}

// The same table with each entry's three value bytes in the order they take in memory when the value
// is stored from the low end of a word: reversed on a little-endian machine. OR-ing four entries
// gives a group's bytes ready for one store; kNotAValue stays where it was.
constexpr ShiftedTable InStoreOrder(const ShiftedTable& table) {
  ShiftedTable out = table;
  if constexpr (byteorder::kLittle) {
    for (std::uint32_t& v : out) v = (v & kNotAValue) | (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
  }
  return out;
}

// Stores the six bytes of two groups made from InStoreOrder tables at dst with one eight-byte store;
// the two bytes after them are overwritten too.
inline void StoreTwoGroups(char* dst, std::uint32_t first, std::uint32_t second) {
  constexpr std::uint32_t bytes = kNotAValue - 1;
  const std::uint64_t word = byteorder::kLittle
                                 ? std::uint64_t{first & bytes} | std::uint64_t{second & bytes} << 24
                                 : std::uint64_t{first & bytes} << 40 | std::uint64_t{second & bytes} << 16;
  std::memcpy(dst, &word, sizeof word);
}

// Writes every whole group of three bytes of src[0, n) as four characters at out, advancing out;
// returns how many bytes it consumed (a multiple of 3; fewer than 3 are left).
inline std::size_t EncodeWholeGroups(const char* src, std::size_t n, char*& out, const PairTable& pairs) {
  char* dst = out;  // a local cursor stays in a register; the caller's is updated once
  std::size_t i = 0;
  // Two groups at a time: eight bytes loaded, six of them encoded, eight characters stored.
  for (; i + 8 <= n; i += 6, dst += 8) {
    const std::uint64_t v = byteorder::LoadBigEndian(src + i);
    bytescan::Store(dst, byteorder::JoinPairs(pairs[v >> 52], pairs[(v >> 40) & 0xFFF], pairs[(v >> 28) & 0xFFF],
                                               pairs[(v >> 16) & 0xFFF]));
  }
  for (; i + 3 <= n; i += 3, dst += 4) {
    const std::uint32_t v = (std::uint32_t{ByteAt(src, i)} << 16) | (std::uint32_t{ByteAt(src, i + 1)} << 8) |
                            ByteAt(src, i + 2);
    std::memcpy(dst, &pairs[v >> 12], 2);
    std::memcpy(dst + 2, &pairs[v & 0xFFF], 2);
  }
  out = dst;
  return i;
}

}  // namespace nx::sixbit
