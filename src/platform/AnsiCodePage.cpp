#include "platform/AnsiCodePage.h"

#include <stdexcept>

#include "platform/Utf8Sequence.h"

// The conversions themselves; each platform's source asks its own converter
// for the tables of a single-byte code page.
namespace nx::platform {

TAnsiCodePage::TAnsiCodePage(int number) : number_(number) {
  std::array<std::optional<char16_t>, 256> units;
  if (SingleByteUnits(number, units)) {
    fromUtf16_.assign(0x10000, -1);
    Build(units);
    return;
  }
  multiByte_ = TCharset::ForCodePage(number);
  if (!multiByte_) throw std::invalid_argument("unknown code page " + std::to_string(number));
}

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
  if (multiByte_) {
    const std::string utf8 = Utf16ToUtf8(text);
    if (auto bytes = multiByte_->Encode(utf8)) return std::move(*bytes);
    // Character by character, "?" for each that has no equivalent.
    std::string bytes;
    for (std::size_t at = 0; at < utf8.size();) {
      const utf8::TSequence sequence = utf8::Next(utf8, at);
      const auto one = multiByte_->Encode(std::string_view(utf8).substr(at, sequence.length));
      bytes += one ? *one : "?";
      at += sequence.length;
    }
    return bytes;
  }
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
  if (multiByte_) return Utf8ToUtf16(multiByte_->Decode(text));
  std::u16string wide;
  wide.reserve(text.size());
  for (const char c : text) wide.push_back(toUtf16_[static_cast<unsigned char>(c)]);
  return wide;
}

std::optional<char> TAnsiCodePage::ByteOf(char32_t character) const {
  if (multiByte_) {
    std::string text;
    if (character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) return std::nullopt;
    utf8::Append(character, text);
    const auto bytes = multiByte_->Encode(text);
    if (!bytes || bytes->size() != 1) return std::nullopt;
    return bytes->front();
  }
  if (character >= 0x10000 || fromUtf16_[character] < 0) return std::nullopt;
  // Only the byte that reads back as this character is its own.
  const auto byte = static_cast<unsigned char>(fromUtf16_[character]);
  if (toUtf16_[byte] != character) return std::nullopt;
  return static_cast<char>(byte);
}

}  // namespace nx::platform
