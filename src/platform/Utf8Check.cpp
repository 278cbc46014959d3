// Validating UTF-8. The vector form is the lookup method of Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): each
// byte and the high nibble of the next one index three 16-entry tables whose
// AND names the error of that pair, and the bytes two and three before say
// where a third or fourth byte must be a continuation byte.
#include "platform/Utf8Check.h"

#include <cstring>

#include "platform/Charset.h"
#include "platform/Utf8Sequence.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace nx::platform {

namespace {

bool IsValidUtf8Scalar(std::string_view bytes) {
  std::size_t at = 0;
  while ((at = utf8::SkipAscii(bytes, at)) < bytes.size()) {
    const utf8::TSequence sequence = utf8::Next(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

#if defined(__x86_64__) || defined(__i386__)

// The error kinds of a pair of bytes (first byte, then the second's high nibble).
constexpr unsigned char TooShort = 1 << 0;   // a lead byte followed by ASCII or another lead
constexpr unsigned char TooLong = 1 << 1;    // ASCII followed by a continuation byte
constexpr unsigned char Overlong3 = 1 << 2;  // E0 followed by 80-9F
constexpr unsigned char TooLarge = 1 << 3;   // F4 followed by 90-BF, or F5-FF
constexpr unsigned char Surrogate = 1 << 4;  // ED followed by A0-BF
constexpr unsigned char Overlong2 = 1 << 5;  // C0 or C1
constexpr unsigned char TooLarge1000 = 1 << 6;
constexpr unsigned char Overlong4 = 1 << 6;  // F0 followed by 80-8F
constexpr unsigned char TwoContinuations = 1 << 7;
constexpr unsigned char Carry = TooShort | TooLong | TwoContinuations;

__attribute__((target("ssse3"))) inline __m128i Table(unsigned char a0, unsigned char a1, unsigned char a2,
                                                       unsigned char a3, unsigned char a4, unsigned char a5,
                                                       unsigned char a6, unsigned char a7, unsigned char a8,
                                                       unsigned char a9, unsigned char a10, unsigned char a11,
                                                       unsigned char a12, unsigned char a13, unsigned char a14,
                                                       unsigned char a15) {
  return _mm_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2), static_cast<char>(a3),
                       static_cast<char>(a4), static_cast<char>(a5), static_cast<char>(a6), static_cast<char>(a7),
                       static_cast<char>(a8), static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                       static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
                       static_cast<char>(a15));
}

__attribute__((target("ssse3"))) inline __m128i HighNibbles(__m128i bytes) {
  return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
}

class TVectorCheck {
 public:
  __attribute__((target("ssse3"))) TVectorCheck()
      : firstHigh_(Table(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TwoContinuations,
                         TwoContinuations, TwoContinuations, TwoContinuations, TooShort | Overlong2, TooShort,
                         TooShort | Overlong3 | Surrogate, TooShort | TooLarge | TooLarge1000 | Overlong4)),
        firstLow_(Table(Carry | Overlong3 | Overlong2 | Overlong4, Carry | Overlong2, Carry, Carry, Carry | TooLarge,
                        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                        Carry | TooLarge | TooLarge1000 | Surrogate, Carry | TooLarge | TooLarge1000,
                        Carry | TooLarge | TooLarge1000)),
        secondHigh_(Table(TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,
                          TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge1000 | Overlong4,
                          TooLong | Overlong2 | TwoContinuations | Overlong3 | TooLarge,
                          TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge,
                          TooLong | Overlong2 | TwoContinuations | Surrogate | TooLarge, TooShort, TooShort,
                          TooShort, TooShort)) {}

  // Checks 16 bytes following the block previous; the errors accumulate.
  // No branch for ASCII blocks: in mixed text it would be mispredicted.
  __attribute__((target("ssse3"))) void Block(__m128i block) {
    const __m128i prev1 = _mm_alignr_epi8(block, previous_, 15);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(firstHigh_, HighNibbles(prev1)),
                      _mm_shuffle_epi8(firstLow_, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
        _mm_shuffle_epi8(secondHigh_, HighNibbles(block)));
    const __m128i prev2 = _mm_alignr_epi8(block, previous_, 14);
    const __m128i prev3 = _mm_alignr_epi8(block, previous_, 13);
    // Only E0-FF two bytes back, or F0-FF three bytes back, reach 80 here.
    const __m128i mustContinue = _mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80))),
                                              _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80))));
    const __m128i mustContinue80 = _mm_and_si128(mustContinue, _mm_set1_epi8(static_cast<char>(0x80)));
    errors_ = _mm_or_si128(errors_, _mm_xor_si128(mustContinue80, special));
    previous_ = block;
  }

  __attribute__((target("ssse3"))) bool Valid() const {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(errors_, _mm_setzero_si128())) == 0xFFFF;
  }

 private:
  __m128i firstHigh_, firstLow_, secondHigh_;
  __m128i previous_ = _mm_setzero_si128();
  __m128i errors_ = _mm_setzero_si128();
};

__attribute__((target("ssse3"))) bool IsValidUtf8Vector(std::string_view bytes) {
  TVectorCheck check;
  const char* data = bytes.data();
  const std::size_t whole = bytes.size() / 16 * 16;
  for (std::size_t at = 0; at < whole; at += 16) {
    check.Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)));
    // Give up early on an error, checked now and then.
    if ((at & 0xFFF) == 0xFF0 && !check.Valid()) return false;
  }
  // The rest padded with zeros, which are ASCII: a sequence cut short at the
  // end meets ASCII and shows as too short.
  char tail[16] = {};
  std::memcpy(tail, data + whole, bytes.size() - whole);
  check.Block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)));
  if (bytes.size() == whole) check.Block(_mm_setzero_si128());
  return check.Valid();
}

bool HasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

const bool kHasVector = HasSsse3();
#else
constexpr bool kHasVector = false;
#endif

bool scalarOnly = false;

}  // namespace

namespace utf8 {

bool VectorInUse() { return kHasVector && !scalarOnly; }

void UseScalarOnly(bool value) { scalarOnly = value; }

}  // namespace utf8

bool IsValidUtf8(std::string_view bytes) {
#if defined(__x86_64__) || defined(__i386__)
  if (utf8::VectorInUse()) return IsValidUtf8Vector(bytes);
#endif
  return IsValidUtf8Scalar(bytes);
}

}  // namespace nx::platform
