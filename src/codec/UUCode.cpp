#include "codec/UUCode.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "codec/CpuFeatures.h"
#include "codec/SixBitGroups.h"
#include "core/Exception.h"
#include "core/nxutils.h"
#include "platform/AsciiCase.h"

namespace nx {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < UUAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(UUAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  // Space joins the grave accent at 0: decoding accepts both, encoding writes the grave accent.
  table[' '] = 0;
  return table;
}();

using sixbit::ByteAt;
using sixbit::kNotAValue;
using sixbit::ShiftedTable;

// One table for each place in a group: the shifts put four six-bit values side by side, so ORing
// the entries gives the 24 bits of three bytes.
constexpr ShiftedTable kShift0 = sixbit::Shifted(kValues, 18), kShift1 = sixbit::Shifted(kValues, 12),
                       kShift2 = sixbit::Shifted(kValues, 6), kShift3 = sixbit::Shifted(kValues, 0);

constexpr sixbit::PairTable kPairs = sixbit::MakePairTable(UUAlphabet);

inline char Digit(std::uint32_t value) { return UUAlphabet[value & 63]; }

bool IsHexDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool IsDecimalDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An optional sign and decimal digits, or "$" and hexadecimal digits.
bool IsInteger(std::string_view text) {
  bool (*isDigit)(char) = IsDecimalDigit;
  if (!text.empty() && text.front() == '$') {
    isDigit = IsHexDigit;
    text.remove_prefix(1);
  } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  for (char ch : text) {
    if (!isDigit(ch)) return false;
  }
  return true;
}

void CheckLineBytes(std::size_t count) {
  if (count > UULineBytes) throw Exception("Too many bytes for a uuencoded line");
}

#if defined(__x86_64__) || defined(__i386__)
// Decodes sixteen characters a block to twelve bytes with SSSE3, while every character of the block
// is valid ("`" and the space give 0, "!" to "_" 1 to 63: value = (character - 32) mod 64) and its
// 16-byte store stays inside the n bytes of dst. Returns the count of bytes written, a multiple of
// 12; the characters taken are 4 for every 3 of them.
__attribute__((target("ssse3"))) std::size_t DecodeBlocks(const char* src, std::size_t available, std::size_t n,
                                                          char* dst) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i span = _mm_set1_epi8('`' - ' ');
  const __m128i low6 = _mm_set1_epi8(63);
  // Four 6-bit values v0..v3 per 32-bit lane -> v0 << 18 | v1 << 12 | v2 << 6 | v3, then its three
  // bytes high first, lane after lane.
  const __m128i pairWeights = _mm_set1_epi32(0x01400140);
  const __m128i quadWeights = _mm_set1_epi32(0x00011000);
  const __m128i packOrder = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  std::size_t written = 0;
  for (std::size_t c = 0; written + 16 <= n && c + 16 <= available; written += 12, c += 16) {
    const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c)), space);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset)) != 0xFFFF) break;
    const __m128i quads = _mm_madd_epi16(_mm_maddubs_epi16(_mm_and_si128(offset, low6), pairWeights), quadWeights);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written), _mm_shuffle_epi8(quads, packOrder));
  }
  return written;
}

// Encodes twelve bytes a block as sixteen characters at dst with SSSE3, while sixteen bytes are
// left to load: value v becomes v + 32, 0 becoming "`". Returns the count of bytes taken, a
// multiple of 12.
__attribute__((target("ssse3"))) std::size_t EncodeBlocks(const char* src, std::size_t n, char* dst) {
  // Bytes b0 b1 b2 of each group go to a 32-bit lane as b1 b0 b2 b1: the low 16-bit word is then
  // b0 b1 (values 0 and 1 in its bits 15..10 and 9..4), the high one b1 b2 (values 2 and 3 in its
  // bits 11..6 and 5..0); the multipliers bring them to the low bytes of their words.
  const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m128i fields02 = _mm_set1_epi32(0x0FC0FC00);
  const __m128i fields13 = _mm_set1_epi32(0x003F03F0);
  const __m128i down02 = _mm_set1_epi32(0x04000040);
  const __m128i up13 = _mm_set1_epi32(0x01000010);
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i graveForZero = _mm_set1_epi8('`' - ' ');
  std::size_t done = 0;
  for (; done + 16 <= n; done += 12, dst += 16) {
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done)), spread);
    const __m128i values = _mm_or_si128(_mm_mulhi_epu16(_mm_and_si128(bytes, fields02), down02),
                                        _mm_mullo_epi16(_mm_and_si128(bytes, fields13), up13));
    const __m128i zero = _mm_cmpeq_epi8(values, _mm_setzero_si128());
    const __m128i chars = _mm_add_epi8(_mm_add_epi8(values, space), _mm_and_si128(zero, graveForZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), chars);
  }
  return done;
}
#else
std::size_t DecodeBlocks(const char*, std::size_t, std::size_t, char*) { return 0; }

std::size_t EncodeBlocks(const char*, std::size_t, char*) { return 0; }
#endif

}  // namespace

int UUCharValue(char ch) {
  const std::uint8_t value = kValues[static_cast<unsigned char>(ch)];
  if (value == kInvalid) throw EInOutError("Invalid Character");
  return value;
}

bool IsUUBeginLine(std::string_view line) {
  if (!ascii::StartsWithNoCase(line, "begin")) return false;
  if (line.size() < 9) return false;
  const std::string rest = Trim(line.substr(5));
  // The first three characters must all belong to the mode: "644 a.txt" passes with "644", while
  // "64 a.txt" gives "64 " with a blank and fails.
  return IsInteger(std::string_view(rest).substr(0, 3));
}

std::string UUBeginFileName(std::string_view line) {
  // "begin", a space, a three-digit mode and a space.
  static constexpr std::size_t kPrefix = 10;
  if (line.size() <= kPrefix) return {};
  const std::string_view rest = line.substr(kPrefix);
  if (rest.front() != '"') return std::string(rest);
  const std::size_t close = rest.find('"', 1);
  if (close == std::string_view::npos) return {};
  return std::string(rest.substr(1, close - 1));
}

std::size_t EncodeUULine(std::string_view data, char* out) {
  const std::size_t n = data.size();
  CheckLineBytes(n);
  const std::size_t chars = n == UULineBytes ? 60 : 4 * n / 3 + 1;
  char* dst = out;
  *dst++ = UUAlphabet[n];

  const char* src = data.data();
  const std::size_t blocks = cpu::Kernels().Ssse3 ? EncodeBlocks(src, n, dst) : 0;
  dst += blocks / 3 * 4;
  const std::size_t i = blocks + sixbit::EncodeWholeGroups(src + blocks, n - blocks, dst, kPairs);
  // The tail: 1 byte gives 2 characters, 2 bytes give 3; after whole groups of a short line one
  // character of 0 bits follows.
  const std::size_t rest = n - i;
  const std::uint32_t v = rest == 0 ? 0
                                    : (std::uint32_t{ByteAt(src, i)} << 16) |
                                          (rest == 2 ? std::uint32_t{ByteAt(src, i + 1)} << 8 : 0);
  const std::size_t tail = chars - 4 * (i / 3);
  for (std::size_t t = 0; t < tail; ++t) dst[t] = Digit(v >> (18 - 6 * t));
  return 1 + chars;
}

void EncodeUULine(std::string_view data, std::string& out) {
  const std::size_t old = out.size();
  // Checked before the resize, so too many bytes leave out unchanged. The resize may move its
  // memory, so data must not view out.
  CheckLineBytes(data.size());
  out.resize(old + 1 + 60);
  out.resize(old + EncodeUULine(data, out.data() + old));
}

std::string EncodeUULine(std::string_view data) {
  std::string out;
  EncodeUULine(data, out);
  return out;
}

std::size_t DecodeUULine(std::string_view line, char* out) {
  if (line.empty()) return 0;
  const std::size_t n = static_cast<std::size_t>(UUCharValue(line.front()));
  if (n > UULineBytes) return 0;
  std::string_view chars = line.substr(1);
  if (n == UULineBytes) chars = chars.substr(0, 60);
  const char* src = chars.data();
  const std::size_t available = chars.size();

  char* dst = out;
  std::uint32_t seen = 0;  // ORs every value; kNotAValue marks an invalid character
  // Blocks of valid characters first, then whole groups whose characters are all present.
  std::size_t written = cpu::Kernels().Ssse3 ? DecodeBlocks(src, available, n, dst) : 0;
  std::size_t c = written / 3 * 4;
  for (; written + 3 <= n && c + 4 <= available; written += 3, c += 4) {
    const std::uint32_t v = kShift0[ByteAt(src, c)] | kShift1[ByteAt(src, c + 1)] | kShift2[ByteAt(src, c + 2)] |
                            kShift3[ByteAt(src, c + 3)];
    seen |= v;
    dst[written] = static_cast<char>(v >> 16);
    dst[written + 1] = static_cast<char>(v >> 8);
    dst[written + 2] = static_cast<char>(v);
  }
  // The rest, with missing characters read as 0.
  while (written < n) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k, ++c) {
      const std::uint32_t value = c < available ? kShift3[ByteAt(src, c)] : 0u;
      seen |= value;
      v = v << 6 | value;
    }
    for (int b = 0; b < 3 && written < n; ++b) dst[written++] = static_cast<char>(v >> (16 - 8 * b));
  }
  // Characters after the needed ones must still be valid.
  for (; c < available; ++c) seen |= kShift3[ByteAt(src, c)];
  if (seen & kNotAValue) throw EInOutError("Invalid Character");
  return n;
}

void DecodeUULine(std::string_view line, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + UULineBytes);
  // Decoding writes straight into the grown string, so a failed line must be cut off again before
  // the error goes on.
  try {
    out.resize(old + DecodeUULine(line, out.data() + old));
  } catch (const EInOutError&) {
    out.resize(old);
    throw;
  }
}

std::string DecodeUULine(std::string_view line) {
  std::string out;
  DecodeUULine(line, out);
  return out;
}

}  // namespace nx
