#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nx::bytescan {

// Eight bytes loaded and stored in one step, for the table codecs.
inline std::uint64_t Load(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store(char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Sixteen bytes at a time for the wide scans. A mask has bit i set for byte p[i].

// Byte values from Low to High, both included.
struct ByteRange {
  unsigned char Low;
  unsigned char High;
};

template <std::size_t N>
constexpr bool InAnyRange(const std::array<ByteRange, N>& ranges, unsigned char b) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [b](const ByteRange& range) { return b >= range.Low && b <= range.High; });
}

#if defined(__SSE2__)
inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bytes of p[0..16) equal to c.
inline unsigned EqualMask16(const char* p, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), _mm_set1_epi8(c))));
}

// Bytes of p[0..16) equal to a or b.
inline unsigned EitherMask16(const char* p, char a, char b) {
  const __m128i v = Load16(p);
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b)))));
}

// Bytes of p[0..16) below 32 or from 128 up (below 32 as signed bytes), or equal to a or b.
inline unsigned ControlHighOrEitherMask16(const char* p, char a, char b) {
  const __m128i v = Load16(p);
  const __m128i outside = _mm_cmplt_epi8(v, _mm_set1_epi8(32));
  const __m128i either = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, either)));
}

// Bytes of v inside range.
template <ByteRange Range>
__m128i InRange(__m128i v) {
  if constexpr (Range.Low == Range.High) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Range.Low)));
  } else {
    // v - Low, unsigned, is at most High - Low exactly inside the range.
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(Range.Low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(Range.High - Range.Low))), offset);
  }
}

// Bytes of p[0..16) inside any of Ranges.
template <const auto& Ranges>
unsigned InRangesMask16(const char* p) {
  const __m128i v = Load16(p);
  return [&v]<std::size_t... I>(std::index_sequence<I...>) {
    return static_cast<unsigned>(_mm_movemask_epi8((InRange<Ranges[I]>(v) | ...)));
  }(std::make_index_sequence<Ranges.size()>());
}

// Copies p[0..16) to dst with every byte equal to from written as to.
inline void CopyReplacing16(const char* p, char from, char to, char* dst) {
  const __m128i v = Load16(p);
  const __m128i hit = _mm_cmpeq_epi8(v, _mm_set1_epi8(from));
  const __m128i swapped = _mm_xor_si128(v, _mm_and_si128(hit, _mm_set1_epi8(static_cast<char>(from ^ to))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), swapped);
}
#else
template <class Marks>
unsigned Mask16(const char* p, Marks marks) {
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i) mask |= static_cast<unsigned>(marks(static_cast<unsigned char>(p[i]))) << i;
  return mask;
}

inline unsigned EqualMask16(const char* p, char c) {
  return Mask16(p, [c](unsigned char b) { return b == static_cast<unsigned char>(c); });
}

inline unsigned EitherMask16(const char* p, char a, char b) {
  return Mask16(p, [a, b](unsigned char x) {
    return x == static_cast<unsigned char>(a) || x == static_cast<unsigned char>(b);
  });
}

inline unsigned ControlHighOrEitherMask16(const char* p, char a, char b) {
  return Mask16(p, [a, b](unsigned char x) {
    return x < 32 || x >= 128 || x == static_cast<unsigned char>(a) || x == static_cast<unsigned char>(b);
  });
}

template <const auto& Ranges>
unsigned InRangesMask16(const char* p) {
  return Mask16(p, [](unsigned char b) { return InAnyRange(Ranges, b); });
}

inline void CopyReplacing16(const char* p, char from, char to, char* dst) {
  for (unsigned i = 0; i < 16; ++i) dst[i] = p[i] == from ? to : p[i];
}
#endif

// The sixteen-byte masks of p[0..64) joined into one, bit i for p[i].
template <class Mask16Of>
std::uint64_t Join64(const char* p, Mask16Of mask16) {
  return static_cast<std::uint64_t>(mask16(p)) | static_cast<std::uint64_t>(mask16(p + 16)) << 16 |
         static_cast<std::uint64_t>(mask16(p + 32)) << 32 | static_cast<std::uint64_t>(mask16(p + 48)) << 48;
}

inline std::uint64_t EqualMask64(const char* p, char c) {
  return Join64(p, [c](const char* q) { return EqualMask16(q, c); });
}

inline std::uint64_t EitherMask64(const char* p, char a, char b) {
  return Join64(p, [a, b](const char* q) { return EitherMask16(q, a, b); });
}

inline std::uint64_t ControlHighOrEitherMask64(const char* p, char a, char b) {
  return Join64(p, [a, b](const char* q) { return ControlHighOrEitherMask16(q, a, b); });
}

// Sixty-four bytes from src to dst through copy16, sixteen at a time: the wide codecs copy the run
// before a marked byte this way whatever its length, and write over the surplus next.
template <class Copy16>
void Copy64(const char* src, char* dst, Copy16 copy16) {
  copy16(src, dst);
  copy16(src + 16, dst + 16);
  copy16(src + 32, dst + 32);
  copy16(src + 48, dst + 48);
}

}  // namespace nx::bytescan
