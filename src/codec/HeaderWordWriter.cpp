#include "codec/HeaderWordWriter.h"

#include <algorithm>
#include <optional>

#include "codec/Base64.h"
#include "platform/Utf8Sequence.h"

namespace nx {
namespace {

constexpr std::size_t MaxWordLength = 75;
constexpr std::size_t FoldWidth = 76;

// Characters a Q-encoded word may carry as they are, in any header (a phrase allows the fewest).
bool IsPlainQ(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '!' ||
         ch == '*' || ch == '+' || ch == '-' || ch == '/';
}

std::size_t QLength(std::string_view bytes) {
  std::size_t length = 0;
  for (const char ch : bytes) length += IsPlainQ(static_cast<unsigned char>(ch)) || ch == ' ' ? 1 : 3;
  return length;
}

std::size_t BLength(std::string_view bytes) { return (bytes.size() + 2) / 3 * 4; }

std::string QText(std::string_view bytes) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string text;
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == ' ') {
      text += '_';
    } else if (IsPlainQ(byte)) {
      text += ch;
    } else {
      text += '=';
      text += Hex[byte >> 4];
      text += Hex[byte & 0x0F];
    }
  }
  return text;
}

// The text split into characters: by UTF-8 sequences, or single bytes.
std::vector<std::string_view> Characters(std::string_view text, bool utf8) {
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8 ? platform::utf8::Next(text, at).length : 1;
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

bool IsAtomChar(unsigned char ch) {
  static constexpr std::string_view Specials = "()<>[]:;@\\,.\"";
  return ch > ' ' && ch < 0x7F && Specials.find(static_cast<char>(ch)) == std::string_view::npos;
}

}  // namespace

bool HasEightBitBytes(std::string_view text) {
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  }
  return false;
}

std::string FoldTokens(std::string_view start, const std::vector<std::string>& tokens) {
  std::string text(start);
  std::size_t lineLength = text.size();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The blank between two tokens becomes the fold's blank when the line is full.
    if (i > 0 || !(start.empty() || start.back() == ' ')) {
      if (lineLength > 1 && lineLength + 1 + tokens[i].size() > FoldWidth) {
        text += "\r\n ";
        lineLength = 1;
      } else {
        text += ' ';
        ++lineLength;
      }
    }
    text += tokens[i];
    lineLength += tokens[i].size();
  }
  return text;
}

std::vector<std::string> THeaderWordWriter::Words(std::string_view text, std::size_t firstRoom) const {
  // The chunks of whole characters to encode, in the charset's bytes.
  std::string utf8;
  bool byCharacters = true;
  if (form_ == TTextForm::Utf8) {
    utf8 = std::string(text);
  } else {
    utf8 = charset_.Decode(text);
    // Bytes the charset cannot read back the same are split byte by byte.
    const std::optional<std::string> again = charset_.Encode(utf8);
    byCharacters = again && *again == text;
  }
  const std::string_view source = byCharacters ? std::string_view(utf8) : text;
  const std::vector<std::string_view> characters = Characters(source, byCharacters);
  const auto bytesOf = [&](std::string_view piece) -> std::string {
    if (!byCharacters) return std::string(piece);
    std::optional<std::string> bytes = charset_.Encode(piece);
    return bytes ? std::move(*bytes) : std::string(piece);
  };

  // Q, which leaves ASCII letters readable, unless it is more than half again as long as B.
  const std::string all = bytesOf(source);
  const bool useQ = QLength(all) * 2 <= BLength(all) * 3;
  const std::size_t overhead = label_.size() + 7;  // =?label?X?...?=
  std::vector<std::string> words;
  std::size_t from = 0;
  while (from < characters.size()) {
    // As many characters as the word has room for, and at least one.
    const std::size_t room = words.empty() ? std::min(firstRoom, MaxWordLength) : MaxWordLength;
    const std::size_t begin = characters[from].data() - source.data();
    std::size_t to = from + 1;
    std::string chunk = bytesOf(characters[from]);
    while (to < characters.size()) {
      const std::size_t end = characters[to].data() - source.data() + characters[to].size();
      std::string longer = bytesOf(source.substr(begin, end - begin));
      if (overhead + (useQ ? QLength(longer) : BLength(longer)) > room) break;
      chunk = std::move(longer);
      ++to;
    }
    words.push_back("=?" + label_ + (useQ ? "?Q?" + QText(chunk) : "?B?" + EncodeBase64Line(chunk)) + "?=");
    from = to;
  }
  return words;
}

std::string THeaderWordWriter::Unstructured(std::string_view start, std::string_view value) const {
  if (!HasEightBitBytes(value)) return std::string(start) + std::string(value);
  // The blank-separated words, and the span of those outside ASCII.
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= value.size();) {
    std::size_t end = value.find(' ', at);
    if (end == std::string_view::npos) end = value.size();
    parts.push_back(value.substr(at, end - at));
    at = end + 1;
  }
  std::size_t first = parts.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!HasEightBitBytes(parts[i])) continue;
    first = std::min(first, i);
    last = i;
  }
  std::vector<std::string> tokens(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(first));
  const std::size_t spanBegin = parts[first].data() - value.data();
  const std::size_t spanEnd = parts[last].data() - value.data() + parts[last].size();
  // Words right after the start share its line; after plain words the line may fold first.
  const std::size_t firstRoom = tokens.empty() && start.size() < FoldWidth ? FoldWidth - start.size() : MaxWordLength;
  for (std::string& word : Words(value.substr(spanBegin, spanEnd - spanBegin), firstRoom)) {
    tokens.push_back(std::move(word));
  }
  tokens.insert(tokens.end(), parts.begin() + static_cast<std::ptrdiff_t>(last) + 1, parts.end());
  return FoldTokens(start, tokens);
}

std::vector<std::string> THeaderWordWriter::PhraseTokens(std::string_view name, std::size_t firstRoom) const {
  if (name.empty()) return {};
  if (HasEightBitBytes(name)) return Words(name, firstRoom);
  const bool quotedAlready = name.size() >= 2 && name.front() == '"' && name.back() == '"';
  bool atoms = true;
  for (const char ch : name) {
    if (ch != ' ' && !IsAtomChar(static_cast<unsigned char>(ch))) atoms = false;
  }
  if (atoms || quotedAlready) return {std::string(name)};
  std::string quoted = "\"";
  for (const char ch : name) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  return {quoted + '"'};
}

}  // namespace nx
