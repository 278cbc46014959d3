#include "codec/Base64Blocks.h"

#include "codec/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <array>
#endif

namespace nx::base64blocks {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Validity by nibbles: a character is in the alphabet when the class of its high nibble is not
// among the classes that reject its low nibble. Classes of the high nibble: 2 ("+" and "/"),
// 3 (digits), 4 and 6 (letters from 1), 5 and 7 (letters up to A), everything else.
constexpr std::uint8_t kPunct = 1, kDigits = 2, kFromOne = 4, kUpToA = 8, kNever = 16;

constexpr std::array<std::uint8_t, 16> kHighClass = {kNever,  kNever,   kPunct,  kDigits, kFromOne, kUpToA,
                                                     kFromOne, kUpToA,  kNever,  kNever,  kNever,   kNever,
                                                     kNever,  kNever,   kNever,  kNever};

constexpr std::array<std::uint8_t, 16> kLowRejects = [] {
  std::array<std::uint8_t, 16> table{};
  for (unsigned low = 0; low < 16; ++low) {
    std::uint8_t rejects = kNever;
    if (low != 0xB && low != 0xF) rejects |= kPunct;
    if (low > 9) rejects |= kDigits;
    if (low == 0) rejects |= kFromOne;
    if (low > 0xA) rejects |= kUpToA;
    table[low] = rejects;
  }
  return table;
}();

// What to add to a character to get its value, by high nibble; "/" (0x2F) is told from "+" by
// taking one off its index.
constexpr std::array<std::int8_t, 16> kOffset = {0,        63 - '/', 62 - '+', 52 - '0', 0 - 'A', 0 - 'A',
                                                 26 - 'a', 26 - 'a', 0,        0,        0,       0,
                                                 0,        0,        0,        0};

template <typename Table>
__attribute__((target("ssse3"))) inline __m128i LoadTable(const Table& table) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// One block of sixteen characters to twelve bytes.
class Ssse3BlockDecoder {
 public:
  __attribute__((target("ssse3"))) Ssse3BlockDecoder()
      : highClass_(LoadTable(kHighClass)),
        lowRejects_(LoadTable(kLowRejects)),
        offsets_(LoadTable(kOffset)),
        nibble_(_mm_set1_epi8(0x0F)),
        slash_(_mm_set1_epi8('/')),
        pairWeights_(_mm_set1_epi32(0x01400140)),
        quadWeights_(_mm_set1_epi32(0x00011000)),
        packOrder_(_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)) {}

  // False, with nothing written, when a character of the block is not in the alphabet.
  __attribute__((target("ssse3"))) bool Decode(const char* src, std::uint8_t* dst) const {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(chars, 4), nibble_);
    const __m128i low = _mm_and_si128(chars, nibble_);
    const __m128i rejected = _mm_and_si128(_mm_shuffle_epi8(highClass_, high), _mm_shuffle_epi8(lowRejects_, low));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(rejected, _mm_setzero_si128())) != 0xFFFF) return false;

    const __m128i index = _mm_add_epi8(high, _mm_cmpeq_epi8(chars, slash_));
    const __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(offsets_, index));
    const __m128i pairs = _mm_maddubs_epi16(values, pairWeights_);
    const __m128i quads = _mm_madd_epi16(pairs, quadWeights_);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(quads, packOrder_));
    return true;
  }

 private:
  __m128i highClass_, lowRejects_, offsets_, nibble_, slash_;
  // Four 6-bit values v0..v3 per 32-bit lane -> v0 << 18 | v1 << 12 | v2 << 6 | v3, then its three
  // bytes high first, lane after lane.
  __m128i pairWeights_, quadWeights_, packOrder_;
};

// From done, where the characters before are decoded already.
__attribute__((target("ssse3"))) std::size_t DecodeWithSsse3(const char* src, std::size_t n, std::uint8_t* dst,
                                                            std::size_t done) {
  const Ssse3BlockDecoder block;
  for (; done + 16 <= n; done += 16) {
    if (!block.Decode(src + done, dst + done / 4 * 3)) return done;
  }
  // The whole groups after the last block: one more block that ends with them, starting inside
  // the characters already accepted (its first bytes are written again, with the same values).
  const std::size_t tail = (n - done) / 4 * 4;
  if (tail > 0 && done >= 16) {
    const std::size_t start = done + tail - 16;
    if (block.Decode(src + start, dst + start / 4 * 3)) done += tail;
  }
  return done;
}

// Value -> character: what to add to a value, chosen by an index that is 0 for 26..51, 1..12 for
// 52..63 (their distance from 51) and 13 for 0..25.
constexpr std::array<std::int8_t, 16> kCharOffset = {'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                                     '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62,
                                                     '/' - 63, 'A' - 0,  0,        0};

__attribute__((target("ssse3"))) std::size_t EncodeWithSsse3(const char* src, std::size_t n, char* dst) {
  const __m128i charOffsets = LoadTable(kCharOffset);
  // Bytes b0 b1 b2 of each group go to a 32-bit lane as b1 b0 b2 b1: the low 16-bit word is then
  // b0 b1 (values 0 and 1 in its bits 15..10 and 9..4), the high one b1 b2 (values 2 and 3 in its
  // bits 11..6 and 5..0).
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m128i fields02 = _mm_set1_epi32(0x0FC0FC00);
  const __m128i fields13 = _mm_set1_epi32(0x003F03F0);
  // Multipliers that bring value 0 and 2 down to the low byte of their words (high half of the
  // product), and value 1 and 3 up to the high byte (low half).
  const __m128i down02 = _mm_set1_epi32(0x04000040);
  const __m128i up13 = _mm_set1_epi32(0x01000010);
  const __m128i above51 = _mm_set1_epi8(51);
  const __m128i below26 = _mm_set1_epi8(26);
  const __m128i upperIndex = _mm_set1_epi8(13);

  std::size_t done = 0;
  for (; done + 16 <= n; done += 12, dst += 16) {
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done)), spread);
    const __m128i values02 = _mm_mulhi_epu16(_mm_and_si128(bytes, fields02), down02);
    const __m128i values13 = _mm_mullo_epi16(_mm_and_si128(bytes, fields13), up13);
    const __m128i values = _mm_or_si128(values02, values13);
    const __m128i index =
        _mm_or_si128(_mm_subs_epu8(values, above51), _mm_and_si128(_mm_cmpgt_epi8(below26, values), upperIndex));
    const __m128i chars = _mm_add_epi8(values, _mm_shuffle_epi8(charOffsets, index));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), chars);
  }
  return done;
}

template <typename Table>
__attribute__((target("avx2"))) inline __m256i BroadcastTable(const Table& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// Thirty-two characters a block to twenty-four bytes: the SSSE3 block in each half, the halves'
// twelve bytes then joined. Stops before the first block with a character outside the alphabet.
__attribute__((target("avx2"))) std::size_t DecodeWithAvx2(const char* src, std::size_t n, std::uint8_t* dst) {
  const __m256i highClass = BroadcastTable(kHighClass);
  const __m256i lowRejects = BroadcastTable(kLowRejects);
  const __m256i offsets = BroadcastTable(kOffset);
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i pairWeights = _mm256_set1_epi32(0x01400140);
  const __m256i quadWeights = _mm256_set1_epi32(0x00011000);
  const __m256i packOrder = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5,
                                             4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  std::size_t done = 0;
  for (; done + 32 <= n; done += 32) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + done));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(chars, 4), nibble);
    const __m256i low = _mm256_and_si256(chars, nibble);
    const __m256i rejected =
        _mm256_and_si256(_mm256_shuffle_epi8(highClass, high), _mm256_shuffle_epi8(lowRejects, low));
    if (!_mm256_testz_si256(rejected, rejected)) break;
    const __m256i index = _mm256_add_epi8(high, _mm256_cmpeq_epi8(chars, slash));
    const __m256i values = _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, index));
    const __m256i quads = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairWeights), quadWeights);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, packOrder), joinHalves);
    std::uint8_t* out = dst + done / 4 * 3;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
  }
  return done;
}

// Twenty-four bytes a block to thirty-two characters, the SSSE3 block in each half, while 28 bytes
// are left to load.
__attribute__((target("avx2"))) std::size_t EncodeWithAvx2(const char* src, std::size_t n, char* dst) {
  const __m256i charOffsets = BroadcastTable(kCharOffset);
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5, 4, 7,
                                          6, 8, 7, 10, 9, 11, 10);
  const __m256i fields02 = _mm256_set1_epi32(0x0FC0FC00);
  const __m256i fields13 = _mm256_set1_epi32(0x003F03F0);
  const __m256i down02 = _mm256_set1_epi32(0x04000040);
  const __m256i up13 = _mm256_set1_epi32(0x01000010);
  const __m256i above51 = _mm256_set1_epi8(51);
  const __m256i below26 = _mm256_set1_epi8(26);
  const __m256i upperIndex = _mm256_set1_epi8(13);
  std::size_t done = 0;
  for (; done + 28 <= n; done += 24, dst += 32) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done + 12));
    const __m256i bytes = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), spread);
    const __m256i values02 = _mm256_mulhi_epu16(_mm256_and_si256(bytes, fields02), down02);
    const __m256i values13 = _mm256_mullo_epi16(_mm256_and_si256(bytes, fields13), up13);
    const __m256i values = _mm256_or_si256(values02, values13);
    const __m256i index = _mm256_or_si256(_mm256_subs_epu8(values, above51),
                                          _mm256_and_si256(_mm256_cmpgt_epi8(below26, values), upperIndex));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_add_epi8(values, _mm256_shuffle_epi8(charOffsets, index)));
  }
  return done;
}

}  // namespace

std::size_t DecodeAlphabetBlocks(const char* src, std::size_t n, std::uint8_t* dst) {
  const cpu::Features& kernels = cpu::Kernels();
  if (!kernels.Ssse3) return 0;
  return DecodeWithSsse3(src, n, dst, kernels.Avx2 ? DecodeWithAvx2(src, n, dst) : 0);
}

std::size_t EncodeAlphabetBlocks(const char* src, std::size_t n, char* dst) {
  const cpu::Features& kernels = cpu::Kernels();
  if (!kernels.Ssse3) return 0;
  const std::size_t wide = kernels.Avx2 ? EncodeWithAvx2(src, n, dst) : 0;
  return wide + EncodeWithSsse3(src + wide, n - wide, dst + wide / 3 * 4);
}

#else

std::size_t DecodeAlphabetBlocks(const char*, std::size_t, std::uint8_t*) { return 0; }

std::size_t EncodeAlphabetBlocks(const char*, std::size_t, char*) { return 0; }

#endif

}  // namespace nx::base64blocks
