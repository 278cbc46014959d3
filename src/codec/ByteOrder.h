#pragma once

#include <array>
#include <bit>
#include <cstdint>

// Word-at-a-time access for the encoders: eight bytes per load, eight characters per store.
namespace nx::byteorder {

inline constexpr bool kLittle = std::endian::native == std::endian::little;

// Eight bytes from p, the first one in the top byte (compilers make this one load and a byte swap).
inline std::uint64_t LoadBigEndian(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint64_t{b[0]} << 56 | std::uint64_t{b[1]} << 48 | std::uint64_t{b[2]} << 40 | std::uint64_t{b[3]} << 32 |
         std::uint64_t{b[4]} << 24 | std::uint64_t{b[5]} << 16 | std::uint64_t{b[6]} << 8 | std::uint64_t{b[7]};
}

// Two characters as they lie in memory, read as one 16-bit number.
constexpr std::uint16_t Pair(char first, char second) {
  return std::bit_cast<std::uint16_t>(std::array<char, 2>{first, second});
}

// Four pairs placed one after another in memory order.
constexpr std::uint64_t JoinPairs(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  if constexpr (kLittle) {
    return std::uint64_t{a} | std::uint64_t{b} << 16 | std::uint64_t{c} << 32 | std::uint64_t{d} << 48;
  } else {
    return std::uint64_t{a} << 48 | std::uint64_t{b} << 32 | std::uint64_t{c} << 16 | std::uint64_t{d};
  }
}

}  // namespace nx::byteorder
