#include "platform/Charset.h"

#include "platform/CharsetEntry.h"
#include "platform/Utf8Sequence.h"

namespace nx::platform {

namespace {

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// UTF-8 text with each invalid sequence replaced.
void DecodeUtf8(std::string_view bytes, std::string& out) {
  if (IsValidUtf8(bytes)) {
    out.append(bytes);
    return;
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t ascii = utf8::SkipAscii(bytes, at);
    out.append(bytes.substr(at, ascii - at));
    if ((at = ascii) == bytes.size()) break;
    const utf8::TSequence sequence = utf8::Next(bytes, at);
    if (sequence.valid) out.append(bytes.substr(at, sequence.length));
    else utf8::Append(utf8::Replacement, out);
    at += sequence.length;
  }
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  out += Utf16ToUtf8(units);
  if (bytes.size() % 2) utf8::Append(utf8::Replacement, out);
}

void DecodeUserDefined(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    utf8::Append(byte < 0x80 ? char32_t{byte} : char32_t{0xF780} + (byte - 0x80), out);
  }
}

// The characters of valid UTF-8 text, one by one; false as soon as each
// returns false, with that character.
template <class Each>
bool ForEachCharacter(std::string_view text, char32_t& failed, Each each) {
  for (std::size_t at = 0; at < text.size();) {
    const utf8::TSequence sequence = utf8::Next(text, at);
    if (!each(sequence.character)) {
      failed = sequence.character;
      return false;
    }
    at += sequence.length;
  }
  return true;
}

bool EncodeUtf16(std::string_view text, bool bigEndian, std::string& out) {
  for (const char16_t unit : Utf8ToUtf16(text)) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return true;
}

bool EncodeUserDefined(std::string_view text, std::string& out, char32_t& failed) {
  return ForEachCharacter(text, failed, [&](char32_t character) {
    if (character >= 0x80 && (character < 0xF780 || character > 0xF7FF)) return false;
    out.push_back(static_cast<char>(character < 0x80 ? character : character - 0xF780 + 0x80));
    return true;
  });
}

}  // namespace

std::optional<TCharset> TCharset::Find(std::string_view label) {
  while (!label.empty() && IsAsciiBlank(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsAsciiBlank(label.back())) label.remove_suffix(1);
  std::string lower(label);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const TCharsetEntry* entry = FindCharsetEntry(lower);
  if (entry == nullptr) return std::nullopt;
  return TCharset(*entry);
}

std::optional<TCharset> TCharset::ForCodePage(int number) {
  const TCharsetEntry* entry = CharsetEntryForCodePage(number);
  if (entry == nullptr) return std::nullopt;
  return TCharset(*entry);
}

TCharset TCharset::Utf8() { return TCharset(CharsetEntryNamed("UTF-8")); }

TCharset TCharset::Windows1252() { return TCharset(CharsetEntryNamed("windows-1252")); }

std::string_view TCharset::Name() const { return entry_->name; }

int TCharset::CodePage() const { return entry_->codePage; }

std::string TCharset::Decode(std::string_view bytes) const {
  std::string text;
  text.reserve(bytes.size());
  switch (entry_->kind) {
    case TCharsetKind::System: SystemDecode(*entry_, bytes, text); break;
    case TCharsetKind::Utf8: DecodeUtf8(bytes, text); break;
    case TCharsetKind::Utf16Le: DecodeUtf16(bytes, false, text); break;
    case TCharsetKind::Utf16Be: DecodeUtf16(bytes, true, text); break;
    case TCharsetKind::Iso2022Jp: Iso2022JpDecode(bytes, text); break;
    case TCharsetKind::UserDefined: DecodeUserDefined(bytes, text); break;
    case TCharsetKind::Replacement:
      if (!bytes.empty()) utf8::Append(utf8::Replacement, text);
      break;
  }
  return text;
}

std::optional<std::string> TCharset::Encode(std::string_view text, char32_t* unrepresentable) const {
  char32_t failed = utf8::Replacement;
  std::string bytes;
  bool done = IsValidUtf8(text);
  if (done) {
    switch (entry_->kind) {
      case TCharsetKind::System: done = SystemEncode(*entry_, text, bytes, failed); break;
      case TCharsetKind::Utf8: bytes.assign(text); break;
      case TCharsetKind::Utf16Le: done = EncodeUtf16(text, false, bytes); break;
      case TCharsetKind::Utf16Be: done = EncodeUtf16(text, true, bytes); break;
      case TCharsetKind::Iso2022Jp: done = Iso2022JpEncode(text, bytes, failed); break;
      case TCharsetKind::UserDefined: done = EncodeUserDefined(text, bytes, failed); break;
      case TCharsetKind::Replacement:
        done = text.empty();
        if (!done) failed = utf8::Next(text, 0).character;
        break;
    }
  }
  if (done) return bytes;
  if (unrepresentable) *unrepresentable = failed;
  return std::nullopt;
}

std::string DecodeUndeclared(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : TCharset::Windows1252().Decode(bytes);
}

}  // namespace nx::platform
