// UTF-8 and UTF-16, the two forms Unicode text takes in the components and
// at the automation interface.
#include "platform/Charset.h"
#include "platform/Utf8Sequence.h"
#include "platform/Utf8Widen.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace nx::platform {

namespace {

// Widens the ASCII bytes from at on, 16 at a time, into out; returns where
// the first block holding another byte starts.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sse2"))) std::size_t WidenAscii(std::string_view text, std::size_t at, char16_t*& out) {
  const __m128i zero = _mm_setzero_si128();
  while (at + 16 <= text.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    if (_mm_movemask_epi8(block) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
    out += 16;
    at += 16;
  }
  return at;
}
#else
std::size_t WidenAscii(std::string_view, std::size_t at, char16_t*&) { return at; }
#endif

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  // Never more units than bytes: a four-byte character gives two.
  std::u16string wide(text.size(), u'\0');
  char16_t* out = wide.data();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t block = WidenAscii(text, utf8::WidenVector(text, at, out), out);
    // One sequence at a time to the end of the block that held another byte,
    // so that the vector test is not repeated at each character.
    const std::size_t until = std::min(block + 16, text.size());
    for (at = block; at < until;) {
      const unsigned char lead = byte(at);
      if (lead < 0x80) {
        *out++ = lead;
        ++at;
        continue;
      }
      // Two- and three-byte characters inline; the rest (four bytes, invalid
      // sequences) by the general step.
      const std::size_t left = text.size() - at;
      if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && (byte(at + 1) & 0xC0) == 0x80) {
        *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (byte(at + 1) & 0x3F));
        at += 2;
        continue;
      }
      if ((lead & 0xF0) == 0xE0 && left >= 3 && (byte(at + 1) & 0xC0) == 0x80 && (byte(at + 2) & 0xC0) == 0x80) {
        const char32_t character = ((lead & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
        // Overlong forms and surrogates are left to the general step.
        if (character >= 0x800 && (character < 0xD800 || character > 0xDFFF)) {
          *out++ = static_cast<char16_t>(character);
          at += 3;
          continue;
        }
      }
      const utf8::TSequence sequence = utf8::Next(text, at);
      at += sequence.length;
      if (sequence.character < 0x10000) {
        *out++ = static_cast<char16_t>(sequence.character);
      } else {
        const char32_t offset = sequence.character - 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (offset >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
      }
    }
  }
  wide.resize(static_cast<std::size_t>(out - wide.data()));
  return wide;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    if (character < 0x80) {
      bytes.push_back(static_cast<char>(character));
      continue;
    }
    if (character >= 0xD800 && character < 0xE000) {
      const bool paired = character < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
      if (paired) character = 0x10000 + ((character - 0xD800) << 10) + (text[++i] - 0xDC00);
      else character = utf8::Replacement;
    }
    utf8::Append(character, bytes);
  }
  return bytes;
}

}  // namespace nx::platform
