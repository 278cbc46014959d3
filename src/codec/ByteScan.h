#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace nx::bytescan {

// Eight bytes at a time for the decoders' copying loops. The masks mark every
// matching byte exactly, so the first match is the lowest marked byte; that
// mapping needs a little-endian machine, elsewhere callers use their byte loop.
inline constexpr bool kAvailable = std::endian::native == std::endian::little;
inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

inline std::uint64_t Load(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// 0x80 in each byte of v that equals c, 0 in every other byte.
inline std::uint64_t Matches(std::uint64_t v, unsigned char c) {
  const std::uint64_t x = v ^ (kOnes * c);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Index of the first marked byte of a non-zero mask.
inline unsigned FirstMarked(std::uint64_t mask) { return static_cast<unsigned>(std::countr_zero(mask)) / 8; }

}  // namespace nx::bytescan
