#include "codec/QuotedPrintableAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "codec/KeptBytesAvx2.h"

namespace nx::qpavx2 {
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

}  // namespace

__attribute__((target("avx2,popcnt"))) char* DecodeEscapes(const char* line, const char* stage, std::size_t size,
                                                           char* dst) {
  const __m256i equals = _mm256_set1_epi8('=');
  // The digits of an escape near a block's end that lie in the next block.
  std::uint32_t carried = 0;
  for (std::size_t at = 0; at < size; at += 32) {
    // The line itself while a block and the two characters after it lie inside: loads of the copy
    // just written would wait for its stores.
    const char* const src = at + 34 <= size ? line : stage;
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at));
    __m256i validHigh;
    __m256i validLow;
    const __m256i high = HexValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at + 1)), validHigh);
    const __m256i low = HexValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at + 2)), validLow);
    // An escape never overlaps another: its digits are no "=".
    const __m256i escapes = _mm256_and_si256(_mm256_cmpeq_epi8(chars, equals), _mm256_and_si256(validHigh, validLow));
    // Shifted as 16-bit words: what the shift carries into a byte from its neighbour goes.
    const __m256i bytes =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(high, 4), _mm256_set1_epi8(static_cast<char>(0xF0))), low);
    const __m256i values = _mm256_blendv_epi8(chars, bytes, escapes);
    const auto marks = static_cast<std::uint32_t>(_mm256_movemask_epi8(escapes));
    const std::uint64_t digits = (std::uint64_t{marks} << 1 | std::uint64_t{marks} << 2) | carried;
    carried = static_cast<std::uint32_t>(digits >> 32);
    std::uint32_t keep = ~static_cast<std::uint32_t>(digits);
    if (size - at < 32) keep &= (std::uint32_t{1} << (size - at)) - 1;
    dst = keptbytes::StoreKept(values, keep, dst);
  }
  return dst;
}

}  // namespace nx::qpavx2

#else

namespace nx::qpavx2 {

char* DecodeEscapes(const char*, const char*, std::size_t, char* dst) { return dst; }

}  // namespace nx::qpavx2

#endif
