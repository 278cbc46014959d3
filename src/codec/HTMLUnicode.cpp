#include "codec/HTMLUnicode.h"

#include <cstring>
#include <optional>

#include "codec/HTML4Entities.h"
#include "platform/Utf8Sequence.h"

namespace nx {

namespace {

using platform::utf8::Append;

constexpr std::size_t LongestName = 8;  // "thetasym"

void AppendNumber(char32_t character, std::string& out) {
  out += "&#";
  out += std::to_string(static_cast<unsigned long>(character));
  out += ';';
}

void EncodeAscii(char c, std::string& out) {
  switch (c) {
    case '"': out += "&quot;"; return;
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case 127: out += "&#127;"; return;
    default: out += c < 31 && c != '\t' && c != '\r' ? ' ' : c;
  }
}

bool IsUnicodeCharacter(std::uint32_t value) {
  return value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

struct TReference {
  char32_t character;
  std::size_t length;  // from the "&" through the ";" or the last digit or letter
};

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<TReference> NumericAt(std::string_view text, std::size_t amp) {
  std::size_t at = amp + 2;
  const bool hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
  if (hex) ++at;
  const std::size_t digits = at;
  std::uint32_t value = 0;
  for (int digit; at < text.size() && (digit = DigitValue(text[at], hex)) >= 0; ++at) {
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (at == digits || !IsUnicodeCharacter(value)) return std::nullopt;
  if (at < text.size() && text[at] == ';') ++at;
  return TReference{value, at - amp};
}

std::optional<TReference> NamedAt(std::string_view text, std::size_t amp) {
  const std::string_view rest = text.substr(amp + 1, LongestName);
  for (std::size_t length = rest.size(); length >= 2; --length) {
    const std::string_view name = rest.substr(0, length);
    std::optional<char32_t> character = HTML4EntityCharacter(name);
    if (!character && name == "apos") character = U'\'';
    if (!character) continue;
    std::size_t end = amp + 1 + length;
    if (end < text.size() && text[end] == ';') ++end;
    return TReference{*character, end - amp};
  }
  return std::nullopt;
}

}  // namespace

std::string HTMLEncodeUnicode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      EncodeAscii(text[at++], out);
      continue;
    }
    const platform::utf8::TSequence sequence = platform::utf8::Next(text, at);
    at += sequence.length;
    const std::string_view name = HTML4EntityName(sequence.character);
    if (name.empty()) {
      AppendNumber(sequence.character, out);
    } else {
      out += '&';
      out += name;
      out += ';';
    }
  }
  return out;
}

std::string HTMLDecodeUnicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const void* found = std::memchr(text.data() + at, '&', text.size() - at);
    const std::size_t amp =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
    out.append(text.substr(at, amp - at));
    if ((at = amp) == text.size()) break;
    const bool numeric = amp + 1 < text.size() && text[amp + 1] == '#';
    const std::optional<TReference> reference = numeric ? NumericAt(text, amp) : NamedAt(text, amp);
    if (reference) {
      Append(reference->character, out);
      at += reference->length;
    } else {
      out += '&';
      ++at;
    }
  }
  return out;
}

}  // namespace nx
