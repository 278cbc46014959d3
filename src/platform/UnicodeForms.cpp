// UTF-8 and UTF-16, the two forms Unicode text takes in the components and
// at the automation interface.
#include "platform/Charset.h"
#include "platform/Utf8Sequence.h"

namespace nx::platform {

bool IsValidUtf8(std::string_view bytes) {
  std::size_t at = 0;
  while ((at = utf8::SkipAscii(bytes, at)) < bytes.size()) {
    const utf8::TSequence sequence = utf8::Next(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t ascii = utf8::SkipAscii(text, at);
    wide.append(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    if ((at = ascii) == text.size()) break;
    const utf8::TSequence sequence = utf8::Next(text, at);
    at += sequence.length;
    if (sequence.character < 0x10000) {
      wide.push_back(static_cast<char16_t>(sequence.character));
    } else {
      const char32_t offset = sequence.character - 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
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
