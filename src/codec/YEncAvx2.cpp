#include "codec/YEncAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "codec/KeptBytesAvx2.h"

namespace nx::yencavx2 {
namespace {

// For each set of critical bytes of an eight-byte group, how its characters spread over up to
// sixteen: a byte shuffle that writes an escaped character twice with a zero before it (an index
// with the top bit), and what to add then: "=" to the zero, 64 to the character after it.
struct Expansion {
  std::array<std::uint8_t, 16> Order;
  std::array<std::uint8_t, 16> Add;
};

constexpr std::array<Expansion, 256> kExpand = [] {
  std::array<Expansion, 256> table{};
  for (unsigned critical = 0; critical < 256; ++critical) {
    Expansion& e = table[critical];
    e.Order.fill(0x80);
    unsigned slot = 0;
    for (std::uint8_t byte = 0; byte < 8; ++byte) {
      if (critical & (1u << byte)) {
        e.Add[slot++] = '=';
        e.Add[slot] = 64;
      }
      e.Order[slot++] = byte;
    }
  }
  return table;
}();

// Bits 0 to count - 1, count below 32.
inline std::uint32_t LowBits(std::size_t count) { return (std::uint32_t{1} << count) - 1; }

__attribute__((target("avx2"))) inline __m128i Load(const std::array<std::uint8_t, 16>& row) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data()));
}

// Writes the eight characters first in chars at out, those marked in critical escaped.
__attribute__((target("avx2"))) inline void PutGroup(__m128i chars, unsigned critical, char* out) {
  const Expansion& e = kExpand[critical];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi8(_mm_shuffle_epi8(chars, Load(e.Order)), Load(e.Add)));
}

}  // namespace

__attribute__((target("avx2,popcnt"))) std::size_t EncodeBlocks(const char* src, std::size_t count,
                                                                 std::size_t room, char*& dst) {
  const __m256i offset = _mm256_set1_epi8(42);
  const __m256i nul = _mm256_setzero_si256();
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i equals = _mm256_set1_epi8('=');
  char* out = dst;
  std::size_t taken = 0;
  while (taken + 32 <= count) {
    const __m256i chars =
        _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + taken)), offset);
    const __m256i marked = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(chars, nul), _mm256_cmpeq_epi8(chars, lf)),
                                           _mm256_or_si256(_mm256_cmpeq_epi8(chars, cr), _mm256_cmpeq_epi8(chars, equals)));
    const auto critical = static_cast<std::uint32_t>(_mm256_movemask_epi8(marked));
    std::size_t bytes = 32;
    std::size_t width = 32 + static_cast<std::size_t>(std::popcount(critical));
    if (width > room) {
      // The line's last block: as many bytes as fit, each escape taking one byte's place.
      bytes = std::min<std::size_t>(room, 31);
      while (bytes > 0 && bytes + static_cast<std::size_t>(std::popcount(critical & LowBits(bytes))) > room) --bytes;
      width = bytes + static_cast<std::size_t>(std::popcount(critical & LowBits(bytes)));
    }
    room -= width;
    // Each group's place counted from the block's start, so that no store waits for the one before.
    const __m128i low = _mm256_castsi256_si128(chars);
    const __m128i high = _mm256_extracti128_si256(chars, 1);
    PutGroup(low, critical & 0xFF, out);
    PutGroup(_mm_unpackhi_epi64(low, low), (critical >> 8) & 0xFF, out + 8 + std::popcount(critical & 0xFFu));
    PutGroup(high, (critical >> 16) & 0xFF, out + 16 + std::popcount(critical & 0xFFFFu));
    PutGroup(_mm_unpackhi_epi64(high, high), critical >> 24, out + 24 + std::popcount(critical & 0xFFFFFFu));
    out += width;
    taken += bytes;
    if (bytes < 32) break;
  }
  dst = out;
  return taken;
}

__attribute__((target("avx2,popcnt"))) std::size_t DecodeBlocks(const char* src, std::size_t size, std::size_t i,
                                                                 std::size_t stop, char*& out) {
  const __m256i equals = _mm256_set1_epi8('=');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i offset = _mm256_set1_epi8(42);
  const __m256i escapeOffset = _mm256_set1_epi8(64);
  char* dst = out;
  // 1 when the last character taken is a marker that escapes the first one of the next block.
  std::uint32_t carry = 0;
  while (i < stop && i + 32 <= size) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const auto markers = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chars, equals)));
    const auto breaks = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(chars, cr), _mm256_cmpeq_epi8(chars, lf))));
    const std::uint32_t afterMarker = markers << 1 | carry;
    if ((markers & afterMarker) != 0) break;  // "==": which "=" escapes which is the caller's to tell
    // A marker before a line break escapes nothing; the break is dropped as any other.
    const std::uint32_t escaped = afterMarker & ~breaks;
    const __m256i values =
        _mm256_sub_epi8(_mm256_sub_epi8(chars, offset), _mm256_and_si256(keptbytes::SpreadBits(escaped), escapeOffset));
    dst = keptbytes::StoreKept(values, ~(markers | breaks), dst);
    carry = markers >> 31;
    i += 32;
  }
  out = dst;
  // A marker last in the block is taken again by whoever goes on: it wrote nothing.
  return i - carry;
}

}  // namespace nx::yencavx2

#else

namespace nx::yencavx2 {

std::size_t DecodeBlocks(const char*, std::size_t, std::size_t i, std::size_t, char*&) { return i; }

std::size_t EncodeBlocks(const char*, std::size_t, std::size_t, char*&) { return 0; }

}  // namespace nx::yencavx2

#endif
