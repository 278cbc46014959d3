#include "codec/URLCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "codec/ByteScan.h"
#include "codec/CpuFeatures.h"
#include "codec/HexEscapes.h"
#include "core/Exception.h"
#include "codec/MarkedWindows.h"
#include "codec/SlotEncoder.h"
#include "codec/TOutputBuffer.h"
#include "codec/URLCodecAvx2.h"

namespace nx {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The view leaves out the literal's terminator, so a NUL byte is not found and is escaped as
// "%00".
constexpr bool IsCopied(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!$'()*-._@").find(static_cast<char>(c)) != std::string_view::npos;
}

// What URLEncodeText writes for each byte.
using EncodedByte = TEncodedSlot<4>;

constexpr std::array<EncodedByte, 256> BuildEncodeTable() {
  std::array<EncodedByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    EncodedByte& slot = table[c];
    if (IsCopied(c)) {
      slot = {{static_cast<char>(c)}, 1};
    } else if (c == ' ') {
      slot = {{'+'}, 1};
    } else {
      slot = {{'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 3};
    }
  }
  return table;
}

// Each byte outside an escape as it is decoded: "+" is a space, the rest itself.
constexpr std::array<char, 256> BuildPlain() {
  std::array<char, 256> plain{};
  for (int c = 0; c < 256; ++c) plain[c] = static_cast<char>(c);
  plain['+'] = ' ';
  return plain;
}

// Value of a hexadecimal digit, or -1.
constexpr std::array<std::int8_t, 256> BuildHexValues() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return values;
}

constexpr std::array<EncodedByte, 256> kEncoded = BuildEncodeTable();

// The bytes written as one byte: those copied, and the space (as "+").
constexpr std::array<bytescan::ByteRange, 9> kSingleByteRanges = {{{'a', 'z'},
                                                                  {'A', 'Z'},
                                                                  {'0', '9'},
                                                                  {' ', '!'},
                                                                  {'$', '$'},
                                                                  {'\'', '*'},
                                                                  {'-', '.'},
                                                                  {'@', '@'},
                                                                  {'_', '_'}}};
// The ranges and the table must agree: a byte inside a range but with a three-character slot would
// be treated as needing no escape. Changing one without the other stops the build here.
static_assert([] {
  for (int c = 0; c < 256; ++c) {
    const bool single = bytescan::InAnyRange(kSingleByteRanges, static_cast<unsigned char>(c));
    if (single != (kEncoded[c].Length == 1)) return false;
  }
  return true;
}());
constexpr std::array<char, 256> kPlain = BuildPlain();
constexpr std::array<std::int8_t, 256> kHexValue = BuildHexValues();

// char may be signed: 0xE9 could be -23 and index before the table, while the cast gives 233.
std::size_t Index(char c) { return static_cast<unsigned char>(c); }

}  // namespace

std::string URLEncodeText(std::string_view text) {
  std::string result;
  URLEncodeText(text, result);
  return result;
}

std::string URLDecodeText(std::string_view text) {
  std::string result;
  URLDecodeText(text, result);
  return result;
}

namespace {

unsigned EscapedMask16(const char* p) { return ~bytescan::InRangesMask16<kSingleByteRanges>(p) & 0xFFFFu; }

char* PutSlot(char c, char* out) {
  const EncodedByte& slot = kEncoded[Index(c)];
  std::memcpy(out, slot.Text.data(), slot.Text.size());
  return out + slot.Length;
}

#if defined(__x86_64__) || defined(__i386__)
// Encodes src[0, n) sixteen bytes a block with SSSE3, the rest byte by byte, at out, which has room
// for 3 * n + 16 bytes; returns the end.
__attribute__((target("ssse3"))) char* EncodeBlocks(const char* src, std::size_t n, char* out) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i spaceToPlus = _mm_set1_epi8(' ' ^ '+');
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i plain = _mm_xor_si128(bytes, _mm_and_si128(_mm_cmpeq_epi8(bytes, space), spaceToPlus));
    out = hexescapes::Expand16(plain, bytes, EscapedMask16(src + i), '%', out);
  }
  for (; i < n; ++i) out = PutSlot(src[i], out);
  return out;
}
#else
char* EncodeBlocks(const char*, std::size_t, char* out) { return out; }
#endif

}  // namespace

void URLEncodeText(std::string_view text, std::string& result) {
  if (!cpu::Kernels().Ssse3) {
    EncodeThroughSlots(
        text, kEncoded, 2, EscapedMask16,
        [](const char* from, char* to) { bytescan::CopyReplacing16(from, ' ', '+', to); }, result);
    return;
  }
  // Pieces of the text, each with room for its largest encoding.
  constexpr std::size_t kPiece = 4096;
  TOutputBuffer output(result, text.size() + text.size() / 2 + 3 * kPiece + 16);
  for (std::size_t at = 0; at < text.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, text.size() - at);
    output.Advance(EncodeBlocks(text.data() + at, n, output.Room(3 * n + 16)));
  }
  output.Finish();
}

namespace {

[[noreturn]] void RaiseNotAnInteger(std::string_view digits) {
  throw EConvertError("'$" + std::string(digits) + "' is not a valid integer value");
}

// Decodes the escape at src[0] ("%%" or "%XY") at dst; returns the number of bytes it takes.
inline std::size_t DecodeEscape(const char* src, char* dst) {
  if (src[1] == '%') {
    *dst = '%';
    return 2;
  }
  const int high = kHexValue[Index(src[1])];
  const int low = kHexValue[Index(src[2])];
  // -1 has every bit set, so one bad digit makes the OR negative. "%4A" gives 4 << 4 | 10 = 74,
  // the letter J.
  if ((high | low) < 0) RaiseNotAnInteger(std::string_view(src + 1, 2));
  *dst = static_cast<char>(high << 4 | low);
  return 3;
}

}  // namespace

void URLDecodeText(std::string_view text, std::string& result) {
  // The decoded text is never longer than the input.
  TOutputBuffer output(result, text.size());
  char* out = output.Room(text.size());
  const char* const src = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  if (cpu::Kernels().Avx2) {
    // The blocks the AVX2 step leaves ("%%", a broken escape) a character at a time; there each
    // escape is whole.
    while (i + 34 <= size) {
      const std::size_t from = i;
      i = urlavx2::DecodeBlocks(src, size, i, out);
      if (i != from) continue;
      for (const std::size_t stop = i + 32; i < stop;) {
        if (src[i] != '%') {
          *out++ = kPlain[Index(src[i++])];
        } else {
          i += DecodeEscape(src + i, out++);
        }
      }
    }
  } else {
    i = markedwindows::Decode(
        src, size, '%', out, [](const char* from, char* to) { bytescan::CopyReplacing16(from, '+', ' ', to); },
        [src](std::size_t at, char* to) { return at + DecodeEscape(src + at, to); });
  }
  while (i < size) {
    if (src[i] != '%') {
      *out++ = kPlain[Index(src[i++])];
    } else if (i + 2 < size || (i + 1 < size && src[i + 1] == '%')) {
      i += DecodeEscape(src + i, out++);
    } else {
      // A "%" too close to the end to hold an escape: the rest stays as it is.
      while (i < size) *out++ = src[i++];
    }
  }
  output.Advance(out);
  output.Finish();
}

}  // namespace nx
