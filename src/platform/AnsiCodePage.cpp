#include "platform/AnsiCodePage.h"

// The conversions themselves; each platform's source fills the tables from
// its own converter.
namespace nx::platform {

void TAnsiCodePage::Build(const std::array<std::optional<char16_t>, 256>& units) {
  for (int byte = 0; byte < 256; ++byte) {
    if (!units[byte]) continue;
    toUtf16_[byte] = *units[byte];
    if (fromUtf16_[toUtf16_[byte]] < 0) fromUtf16_[toUtf16_[byte]] = static_cast<std::int16_t>(byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (units[byte]) continue;
    toUtf16_[byte] = static_cast<char16_t>(byte);
    if (fromUtf16_[byte] < 0) fromUtf16_[byte] = static_cast<std::int16_t>(byte);
  }
}

std::string TAnsiCodePage::FromUtf16(std::u16string_view text) const {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A surrogate pair is one character, and none has an equivalent here.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      ++i;
    const std::int16_t byte = fromUtf16_[unit];
    bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
  }
  return bytes;
}

std::u16string TAnsiCodePage::ToUtf16(std::string_view text) const {
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(toUtf16_[static_cast<unsigned char>(c)]);
  return wide;
}

}  // namespace nx::platform
