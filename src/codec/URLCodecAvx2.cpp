#include "codec/URLCodecAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "codec/KeptBytesAvx2.h"

namespace nx::urlavx2 {
namespace {

// The value of each hexadecimal digit of chars (either case), and in valid 0xFF for the digits.
__attribute__((target("avx2"))) inline __m256i HexValues(__m256i chars, __m256i& valid) {
  const __m256i digit = _mm256_sub_epi8(chars, _mm256_set1_epi8('0'));
  const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(chars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
  const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
  valid = _mm256_or_si256(isDigit, isLetter);
  return _mm256_blendv_epi8(_mm256_add_epi8(letter, _mm256_set1_epi8(10)), digit, isDigit);
}

__attribute__((target("avx2"))) inline __m256i Load(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

}  // namespace

__attribute__((target("avx2,popcnt"))) std::size_t DecodeBlocks(const char* src, std::size_t size, std::size_t i,
                                                                 char*& out) {
  const __m256i percent = _mm256_set1_epi8('%');
  const __m256i plus = _mm256_set1_epi8('+');
  const __m256i plusToSpace = _mm256_set1_epi8('+' ^ ' ');
  const __m256i highNibble = _mm256_set1_epi8(static_cast<char>(0xF0));
  char* dst = out;
  // The digits of an escape near a block's end that lie in the next block.
  std::uint32_t carried = 0;
  for (; i + 34 <= size; i += 32) {
    const __m256i chars = Load(src + i);
    const __m256i next = Load(src + i + 1);
    __m256i validHigh;
    __m256i validLow;
    const __m256i high = HexValues(next, validHigh);
    const __m256i low = HexValues(Load(src + i + 2), validLow);
    const __m256i markers = _mm256_cmpeq_epi8(chars, percent);
    const __m256i escapes = _mm256_and_si256(markers, _mm256_and_si256(validHigh, validLow));
    const auto markerBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(markers));
    const auto escapeBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(escapes));
    // "%%", or a "%" without its digits: the caller's, a character at a time.
    if (markerBits != escapeBits) break;
    const __m256i plain = _mm256_xor_si256(chars, _mm256_and_si256(_mm256_cmpeq_epi8(chars, plus), plusToSpace));
    // Shifted as 16-bit words: what the shift carries into a byte from its neighbour goes.
    const __m256i bytes = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(high, 4), highNibble), low);
    const std::uint64_t digits = (std::uint64_t{escapeBits} << 1 | std::uint64_t{escapeBits} << 2) | carried;
    carried = static_cast<std::uint32_t>(digits >> 32);
    dst = keptbytes::StoreKept(_mm256_blendv_epi8(plain, bytes, escapes), ~static_cast<std::uint32_t>(digits), dst);
  }
  out = dst;
  // Past the digits the last block carried over.
  return i + static_cast<std::size_t>(std::popcount(carried));
}

}  // namespace nx::urlavx2

#else

namespace nx::urlavx2 {

std::size_t DecodeBlocks(const char*, std::size_t, std::size_t i, char*&) { return i; }

}  // namespace nx::urlavx2

#endif
