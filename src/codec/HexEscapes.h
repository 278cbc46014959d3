#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>

#include <array>
#include <cstdint>

namespace nx::hexescapes {

// Sixteen bytes written at once by the encoders whose escapes are a marker and two upper-case
// hexadecimal digits (quoted-printable, URL), with SSSE3: a byte shuffle per group of four spreads
// the group over up to twelve characters.

// For each set of escaped bytes among four (bit i for byte i): the shuffle that takes the
// characters from a register holding the four plain bytes, their high digits, their low digits
// and the marker, four bytes each in that order; and the count of characters.
struct Spread {
  std::array<std::uint8_t, 16> Order;
  std::uint8_t Length;
};

inline constexpr std::array<Spread, 16> kSpread = [] {
  std::array<Spread, 16> table{};
  for (unsigned escaped = 0; escaped < 16; ++escaped) {
    Spread& spread = table[escaped];
    spread.Order.fill(0x80);
    std::uint8_t slot = 0;
    for (std::uint8_t byte = 0; byte < 4; ++byte) {
      if (escaped & (1u << byte)) {
        spread.Order[slot++] = 12;
        spread.Order[slot++] = static_cast<std::uint8_t>(4 + byte);
        spread.Order[slot++] = static_cast<std::uint8_t>(8 + byte);
      } else {
        spread.Order[slot++] = byte;
      }
    }
    spread.Length = slot;
  }
  return table;
}();

__attribute__((target("ssse3"))) inline char* PutGroup(__m128i sources, unsigned escaped, char* dst) {
  const Spread& spread = kSpread[escaped & 15];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                   _mm_shuffle_epi8(sources, _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread.Order.data()))));
  return dst + spread.Length;
}

// Writes the sixteen bytes of plain at dst, those marked in escaped (bit i for byte i) as marker
// and the two digits of the same byte of bytes; returns the end, 16 characters and 2 more per
// escape further. The stores reach up to 4 bytes past the end.
__attribute__((target("ssse3"))) inline char* Expand16(__m128i plain, __m128i bytes, unsigned escaped, char marker,
                                                       char* dst) {
  const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
  const __m128i markers = _mm_set1_epi8(marker);
  // Plain bytes and high digits of groups 0 and 1 (then 2 and 3) side by side, low digits and
  // markers likewise, then one register per group.
  const __m128i plainHigh01 = _mm_unpacklo_epi32(plain, high);
  const __m128i lowMarker01 = _mm_unpacklo_epi32(low, markers);
  const __m128i plainHigh23 = _mm_unpackhi_epi32(plain, high);
  const __m128i lowMarker23 = _mm_unpackhi_epi32(low, markers);
  dst = PutGroup(_mm_unpacklo_epi64(plainHigh01, lowMarker01), escaped, dst);
  dst = PutGroup(_mm_unpackhi_epi64(plainHigh01, lowMarker01), escaped >> 4, dst);
  dst = PutGroup(_mm_unpacklo_epi64(plainHigh23, lowMarker23), escaped >> 8, dst);
  return PutGroup(_mm_unpackhi_epi64(plainHigh23, lowMarker23), escaped >> 12, dst);
}

}  // namespace nx::hexescapes

#endif
