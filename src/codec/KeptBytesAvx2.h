#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>

namespace nx::keptbytes {

// Writing the chosen bytes of a 32-byte register one after another, for the AVX2 decoders that drop
// markers and line breaks: AVX2 has no instruction that packs bytes by a mask.

// For each set of kept bytes of an eight-byte group (bit i for byte i), the positions of those
// bytes in order: a byte shuffle that moves them to the group's front.
inline constexpr std::array<std::uint64_t, 256> kGather = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t order = 0;
    unsigned slot = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if (kept & (1u << byte)) order |= std::uint64_t{byte} << (8 * slot++);
    }
    table[kept] = order;
  }
  return table;
}();

// One byte of 0xFF for each set bit of mask, byte i for bit i.
__attribute__((target("avx2"))) inline __m256i SpreadBits(std::uint32_t mask) {
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(mask)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// Writes the bytes of values whose bit in keep is set, in order, at out; returns the end. Each
// eight-byte group is gathered to its front and stored whole, the next group written over its
// surplus.
__attribute__((target("avx2,popcnt"))) inline char* StoreKept(__m256i values, std::uint32_t keep, char* out) {
  const unsigned k0 = keep & 0xFF, k1 = (keep >> 8) & 0xFF, k2 = (keep >> 16) & 0xFF, k3 = keep >> 24;
  // vpshufb works within 16-byte halves: the second group of each half counts from its 8th byte.
  constexpr std::uint64_t kSecond = 0x0808080808080808ull;
  const __m256i order = _mm256_setr_epi64x(static_cast<long long>(kGather[k0]), static_cast<long long>(kGather[k1] + kSecond),
                                           static_cast<long long>(kGather[k2]), static_cast<long long>(kGather[k3] + kSecond));
  const __m256i packed = _mm256_shuffle_epi8(values, order);
  const __m128i low = _mm256_castsi256_si128(packed);
  const __m128i high = _mm256_extracti128_si256(packed, 1);
  // Each group's place counted from the block's start, so that no store waits for the one before.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(keep & 0xFFu)), _mm_unpackhi_epi64(low, low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(keep & 0xFFFFu)), high);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::popcount(keep & 0xFFFFFFu)), _mm_unpackhi_epi64(high, high));
  return out + std::popcount(keep);
}

}  // namespace nx::keptbytes

#endif
