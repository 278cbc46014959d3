// Each window of 16 bytes is classified byte by byte (ASCII, continuation,
// lead of two, lead of three); the continuation bytes must be exactly those
// the leads call for. Every byte is then decoded as if it led its character,
// in 16-bit lanes, and the lanes of the leads are packed together with a
// shuffle from a table of 256.
#include "platform/Utf8Widen.h"

#include <array>
#include <cstdint>

#include "platform/Utf8Check.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace nx::platform::utf8 {

#if defined(__x86_64__) || defined(__i386__)
namespace {

struct TPack {
  alignas(16) unsigned char shuffle[16];
  int count;
};

// For each mask of 8 lanes, the shuffle that moves the kept 16-bit lanes to the front.
constexpr std::array<TPack, 256> PackTable() {
  std::array<TPack, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (!(mask & (1 << lane))) continue;
      table[mask].shuffle[2 * n] = static_cast<unsigned char>(2 * lane);
      table[mask].shuffle[2 * n + 1] = static_cast<unsigned char>(2 * lane + 1);
      ++n;
    }
    for (int i = 2 * n; i < 16; ++i) table[mask].shuffle[i] = 0x80;
    table[mask].count = n;
  }
  return table;
}

constexpr std::array<TPack, 256> Pack = PackTable();

__attribute__((target("ssse3"))) inline __m128i InRange(__m128i bytes, int low, int high) {
  // Signed compares: the bytes from 80 up are negative; low is above 80.
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// The characters of 8 lanes: ASCII, two-byte or three-byte as the lane's lead says.
__attribute__((target("ssse3"))) inline __m128i Decode(__m128i b0, __m128i b1, __m128i b2, __m128i two,
                                                        __m128i three) {
  const __m128i low6 = _mm_set1_epi16(0x3F);
  const __m128i two16 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, _mm_set1_epi16(0x1F)), 6),
                                     _mm_and_si128(b1, low6));
  const __m128i three16 =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(b0, _mm_set1_epi16(0x0F)), 12),
                                _mm_slli_epi16(_mm_and_si128(b1, low6), 6)),
                   _mm_and_si128(b2, low6));
  __m128i result = _mm_andnot_si128(_mm_or_si128(two, three), b0);
  result = _mm_or_si128(result, _mm_and_si128(two, two16));
  return _mm_or_si128(result, _mm_and_si128(three, three16));
}

// Whether a three-byte lane is overlong (below U+0800) or a surrogate.
__attribute__((target("ssse3"))) inline __m128i BadThree(__m128i characters, __m128i three) {
  const __m128i top = _mm_and_si128(characters, _mm_set1_epi16(static_cast<short>(0xF800)));
  const __m128i bad = _mm_or_si128(_mm_cmpeq_epi16(top, _mm_setzero_si128()),
                                   _mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800))));
  return _mm_and_si128(bad, three);
}

__attribute__((target("ssse3"))) std::size_t WidenSsse3(std::string_view text, std::size_t at, char16_t*& out) {
  const __m128i zero = _mm_setzero_si128();
  while (at + 16 <= text.size()) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const unsigned nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (nonAscii == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
      out += 16;
      at += 16;
      continue;
    }
    const __m128i twoBytes = InRange(bytes, 0xC2 - 256, 0xDF - 256);
    const __m128i threeBytes = InRange(bytes, 0xE0 - 256, 0xEF - 256);
    // 80-BF are the signed bytes below C0.
    const unsigned continuation = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xC0 - 256)))));
    const unsigned two = static_cast<unsigned>(_mm_movemask_epi8(twoBytes));
    const unsigned three = static_cast<unsigned>(_mm_movemask_epi8(threeBytes));
    // C0, C1 and F0-FF, and four-byte characters, go the general way.
    if ((continuation | two | three) != nonAscii) break;
    // Continuation bytes called for past the window are not known yet.
    const unsigned expected = ((two | three) << 1) | (three << 2);
    if ((continuation ^ expected) & 0xFFFF) break;
    // A character cut at the window's end is left for the next window.
    const int taken = three & 0x4000 ? 14 : (two | three) & 0x8000 ? 15 : 16;
    const unsigned inWindow = (1u << taken) - 1;

    const __m128i next1 = _mm_srli_si128(bytes, 1), next2 = _mm_srli_si128(bytes, 2);
    const __m128i lowCharacters = Decode(_mm_unpacklo_epi8(bytes, zero), _mm_unpacklo_epi8(next1, zero),
                                         _mm_unpacklo_epi8(next2, zero), _mm_unpacklo_epi8(twoBytes, twoBytes),
                                         _mm_unpacklo_epi8(threeBytes, threeBytes));
    const __m128i highCharacters = Decode(_mm_unpackhi_epi8(bytes, zero), _mm_unpackhi_epi8(next1, zero),
                                          _mm_unpackhi_epi8(next2, zero), _mm_unpackhi_epi8(twoBytes, twoBytes),
                                          _mm_unpackhi_epi8(threeBytes, threeBytes));
    const __m128i bad = _mm_packs_epi16(BadThree(lowCharacters, _mm_unpacklo_epi8(threeBytes, threeBytes)),
                                        BadThree(highCharacters, _mm_unpackhi_epi8(threeBytes, threeBytes)));
    const unsigned badLanes = static_cast<unsigned>(_mm_movemask_epi8(bad));
    if (badLanes & inWindow) break;

    const unsigned keep = ~continuation & inWindow;
    const TPack& low = Pack[keep & 0xFF];
    const TPack& high = Pack[(keep >> 8) & 0xFF];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(lowCharacters, _mm_load_si128(reinterpret_cast<const __m128i*>(low.shuffle))));
    out += low.count;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(highCharacters, _mm_load_si128(reinterpret_cast<const __m128i*>(high.shuffle))));
    out += high.count;
    at += static_cast<std::size_t>(taken);
  }
  return at;
}

}  // namespace

std::size_t WidenVector(std::string_view text, std::size_t at, char16_t*& out) {
  return VectorInUse() ? WidenSsse3(text, at, out) : at;
}
#else
std::size_t WidenVector(std::string_view, std::size_t at, char16_t*&) { return at; }
#endif

}  // namespace nx::platform::utf8
