// ISO-2022-JP (RFC 1468, with the WHATWG decoder's katakana set): ASCII,
// JIS X 0201 Roman and katakana, and JIS X 0208 pairs, switched by escape
// sequences. A JIS X 0208 pair is an EUC-JP character with the high bit of
// both bytes cleared, so the system's EUC-JP converter does the mapping on
// every platform (Windows has code page 20932 where 50220 may be missing).
#include <string>

#include "platform/CharsetEntry.h"
#include "platform/Utf8Sequence.h"

namespace nx::platform {

namespace {

enum class TState { Ascii, Roman, Katakana, Jis0208 };

constexpr char Escape = 0x1B;

const TCharsetEntry& EucJp() {
  static const TCharsetEntry& entry = CharsetEntryNamed("EUC-JP");
  return entry;
}

// The state an escape sequence at bytes[at] selects, and its length; no
// length for an escape sequence that is not one of ours.
std::size_t ReadEscape(std::string_view bytes, std::size_t at, TState& state) {
  const std::string_view rest = bytes.substr(at);
  if (rest.starts_with("\x1B(B")) return state = TState::Ascii, 3;
  if (rest.starts_with("\x1B(J")) return state = TState::Roman, 3;
  if (rest.starts_with("\x1B(I")) return state = TState::Katakana, 3;
  if (rest.starts_with("\x1B$@") || rest.starts_with("\x1B$B")) return state = TState::Jis0208, 3;
  return 0;
}

bool InPairRange(unsigned char byte) { return byte >= 0x21 && byte <= 0x7E; }

// JIS X 0208 pairs (an even number of bytes in 21-7E) as text.
void DecodePairs(std::string_view pairs, std::string& out) {
  std::string euc(pairs);
  for (char& c : euc) c = static_cast<char>(c | 0x80);
  std::string text;
  SystemDecode(EucJp(), euc, text);
  // JIS X 0208 has no U+FFFD: one in the text is a pair without a character,
  // which must not shift the pairs after it.
  if (text.find("\xEF\xBF\xBD") == std::string::npos) {
    out += text;
    return;
  }
  for (std::size_t i = 0; i < euc.size(); i += 2) {
    std::string one;
    SystemDecode(EucJp(), std::string_view(euc).substr(i, 2), one);
    const utf8::TSequence sequence = utf8::Next(one, 0);
    if (one.empty() || sequence.length != one.size()) utf8::Append(utf8::Replacement, out);
    else out += one;
  }
}

}  // namespace

void Iso2022JpDecode(std::string_view bytes, std::string& out) {
  TState state = TState::Ascii;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == Escape) {
      const std::size_t length = ReadEscape(bytes, at, state);
      if (length == 0) utf8::Append(utf8::Replacement, out);
      at += length ? length : 1;
      continue;
    }
    // Line ends pass in every state: writers that forget to switch back to
    // ASCII before a line end are common, and the line end is unambiguous.
    if (byte == '\r' || byte == '\n') {
      out.push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    switch (state) {
      case TState::Ascii:
      case TState::Roman:
        if (byte >= 0x80 || byte == 0x0E || byte == 0x0F) utf8::Append(utf8::Replacement, out);
        else if (state == TState::Roman && byte == 0x5C) utf8::Append(0xA5, out);
        else if (state == TState::Roman && byte == 0x7E) utf8::Append(0x203E, out);
        else out.push_back(static_cast<char>(byte));
        ++at;
        break;
      case TState::Katakana:
        utf8::Append(byte >= 0x21 && byte <= 0x5F ? char32_t{0xFF61} + (byte - 0x21) : utf8::Replacement, out);
        ++at;
        break;
      case TState::Jis0208: {
        std::size_t end = at;
        while (end + 1 < bytes.size() && InPairRange(static_cast<unsigned char>(bytes[end])) &&
               InPairRange(static_cast<unsigned char>(bytes[end + 1])))
          end += 2;
        if (end > at) {
          DecodePairs(bytes.substr(at, end - at), out);
          at = end;
        } else {
          utf8::Append(utf8::Replacement, out);  // a byte outside the pairs, or half a pair
          ++at;
        }
        break;
      }
    }
  }
}

namespace {

// The JIS X 0208 pairs of text that holds no ASCII; false, with the
// character, when one has none.
bool EncodePairs(std::string_view text, std::string& out, char32_t& unrepresentable) {
  std::string euc;
  const auto isPair = [](std::string_view bytes) {
    if (bytes.size() % 2) return false;
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) < 0xA1 || static_cast<unsigned char>(c) == 0xFF) return false;
    return true;
  };
  if (SystemEncode(EucJp(), text, euc, unrepresentable) && isPair(euc)) {
    for (const char c : euc) out.push_back(static_cast<char>(c & 0x7F));
    return true;
  }
  // Some character is outside JIS X 0208 (in EUC-JP's katakana or JIS X 0212
  // sets, or nowhere): find which.
  for (std::size_t at = 0; at < text.size();) {
    const utf8::TSequence sequence = utf8::Next(text, at);
    std::string one;
    if (!SystemEncode(EucJp(), text.substr(at, sequence.length), one, unrepresentable) || !isPair(one)) {
      unrepresentable = sequence.character;
      return false;
    }
    at += sequence.length;
  }
  return false;
}

void Switch(TState& state, TState wanted, std::string& out) {
  if (state == wanted) return;
  state = wanted;
  switch (wanted) {
    case TState::Ascii: out += "\x1B(B"; break;
    case TState::Roman: out += "\x1B(J"; break;
    case TState::Katakana: out += "\x1B(I"; break;
    case TState::Jis0208: out += "\x1B$B"; break;
  }
}

}  // namespace

bool Iso2022JpEncode(std::string_view text, std::string& out, char32_t& unrepresentable) {
  TState state = TState::Ascii;
  std::size_t at = 0;
  while (at < text.size()) {
    const utf8::TSequence sequence = utf8::Next(text, at);
    const char32_t character = sequence.character;
    if (character == 0x0E || character == 0x0F || character == 0x1B) {
      unrepresentable = character;
      return false;
    }
    if (character < 0x80) {
      Switch(state, TState::Ascii, out);
      out.push_back(static_cast<char>(character));
      at += 1;
    } else if (character == 0xA5 || character == 0x203E) {
      Switch(state, TState::Roman, out);
      out.push_back(character == 0xA5 ? '\x5C' : '\x7E');
      at += sequence.length;
    } else {
      // A run of characters for JIS X 0208, converted at once.
      std::size_t end = at;
      while (end < text.size()) {
        const utf8::TSequence next = utf8::Next(text, end);
        if (next.character < 0x80 || next.character == 0xA5 || next.character == 0x203E) break;
        end += next.length;
      }
      Switch(state, TState::Jis0208, out);
      if (!EncodePairs(text.substr(at, end - at), out, unrepresentable)) return false;
      at = end;
    }
  }
  Switch(state, TState::Ascii, out);
  return true;
}

}  // namespace nx::platform
