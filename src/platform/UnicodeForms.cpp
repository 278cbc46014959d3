// UTF-8 and UTF-16, the two forms Unicode text takes in the components and
// at the automation interface.
#include "platform/Charset.h"
#include "platform/Utf8Sequence.h"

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
  std::size_t at = 0;
  while (at < text.size()) {
    at = WidenAscii(text, at, out);
    if (at == text.size()) break;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      *out++ = lead;
      ++at;
      continue;
    }
    // Two-byte characters (Latin, Greek, Cyrillic, ...) without the general step.
    if (lead >= 0xC2 && lead <= 0xDF && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      *out++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3F));
      at += 2;
      continue;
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
