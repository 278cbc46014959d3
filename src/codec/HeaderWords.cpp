#include "codec/HeaderWords.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "codec/Base64.h"
#include "codec/QuotedPrintable.h"
#include "core/Stream.h"
#include "platform/AsciiCase.h"
#include "platform/Charset.h"

namespace nx {
namespace {

bool IsWhitespace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The position of the "?" of the ?= that closes the word opened at open, or npos. The "?" that ends
// a ?B? or ?Q? marker never closes.
std::size_t FindClose(std::string_view value, std::size_t open) {
  // Starting two past the opening keeps its own "?" from closing the word and makes the look back
  // at i - 2 valid. In "=?x?Q?=41?=" the "?=" at index 5 follows "?Q" and is skipped; the one at
  // index 9 closes.
  for (std::size_t i = open + 2; i + 1 < value.size(); ++i) {
    if (value[i] != '?' || value[i + 1] != '=') continue;
    const bool marker = value[i - 2] == '?' && (value[i - 1] == 'B' || value[i - 1] == 'Q');
    if (!marker) return i;
  }
  return std::string_view::npos;
}

// The encoded text of a word by its letter: B, Q, or any other (kept as it is).
std::string DecodeWordText(char letter, std::string_view text) {
  switch (letter) {
    case 'B':
    case 'b':
      return DecodeBase64Line(text);
    case 'Q':
    case 'q': {
      std::string spaced(text);
      for (char& ch : spaced) {
        if (ch == '_') ch = ' ';
      }
      return DecodeQuotedPrintableWord(spaced);
    }
    default:
      return std::string(text);
  }
}

// The text between "=?" and "?=": charset, "?", letter, "?", encoded text.
std::string DecodeWord(std::string_view inner) {
  const std::size_t mark = inner.find('?');
  const std::string_view rest = mark == std::string_view::npos ? std::string_view() : inner.substr(mark + 1);
  const char letter = rest.empty() ? '\0' : rest.front();
  const std::string_view text = rest.size() > 2 ? rest.substr(2) : std::string_view();
  return DecodeWordText(letter, text);
}

// One well-formed encoded word: =?charset[*language]?B|Q?text?=.
struct TEncodedWord {
  std::string_view charset;
  char letter;
  std::string_view text;
  std::size_t end;  // just after the closing ?=
};

bool IsTokenChar(char ch) {
  return ch > ' ' && ch < 0x7F && ch != '?' && ch != '(' && ch != ')' && ch != '"' && ch != ',';
}

std::optional<TEncodedWord> ReadEncodedWord(std::string_view value, std::size_t open) {
  std::size_t i = open + 2;
  const std::size_t charsetStart = i;
  while (i < value.size() && IsTokenChar(value[i])) ++i;
  if (i == charsetStart || i + 2 >= value.size() || value[i] != '?' || value[i + 2] != '?') return std::nullopt;
  std::string_view charset = value.substr(charsetStart, i - charsetStart);
  if (const std::size_t star = charset.find('*'); star != std::string_view::npos && star > 0) {
    charset = charset.substr(0, star);  // an RFC 2231 language follows
  }
  const char letter = static_cast<char>(ascii::ToUpper(value[i + 1]));
  if (letter != 'B' && letter != 'Q') return std::nullopt;
  const std::size_t textStart = i + 3;
  std::size_t close = textStart;
  while (close < value.size() && value[close] != '?' && !IsWhitespace(value[close])) ++close;
  if (close + 1 >= value.size() || value[close] != '?' || value[close + 1] != '=') return std::nullopt;
  return TEncodedWord{charset, letter, value.substr(textStart, close - textStart), close + 2};
}

// Appends bytes of a run of words in one charset as text.
void AppendWordRun(std::string_view label, std::string_view bytes, std::string& text) {
  const std::optional<platform::TCharset> charset = platform::TCharset::Find(label);
  text += charset ? charset->Decode(bytes) : platform::DecodeUndeclared(bytes);
}

std::string DecodeHeaderWordsAsUtf8(std::string_view value) {
  std::string text;
  std::string runBytes;
  std::string_view runCharset;
  std::size_t plainStart = 0;
  std::size_t i = 0;
  const auto endRun = [&] {
    if (!runCharset.empty()) AppendWordRun(runCharset, runBytes, text);
    runBytes.clear();
    runCharset = {};
  };
  while ((i = value.find("=?", i)) != std::string_view::npos) {
    const std::optional<TEncodedWord> word = ReadEncodedWord(value, i);
    if (!word) {
      i += 2;
      continue;
    }
    const std::string_view between = value.substr(plainStart, i - plainStart);
    const bool onlyBlanks = between.find_first_not_of(" \t\r\n") == std::string_view::npos;
    // Only whitespace between two words is dropped.
    const bool joined = !runCharset.empty() && onlyBlanks;
    if (!joined || !ascii::EqualNoCase(runCharset, word->charset)) {
      endRun();
      if (!joined) text += platform::DecodeUndeclared(between);
    }
    runCharset = word->charset;
    runBytes += DecodeWordText(word->letter, word->text);
    plainStart = i = word->end;
  }
  endRun();
  text += platform::DecodeUndeclared(value.substr(plainStart));
  return text;
}

}  // namespace

std::string DecodeQuotedPrintableWord(std::string_view text) {
  std::string decoded = DecodeQuotedPrintableLine(text);
  decoded.resize(std::min(decoded.size(), decoded.find_first_of("\r\n")));
  return decoded;
}

std::string DecodeHeaderWords(std::string_view value) {
  std::string result(value);
  for (;;) {
    const std::size_t open = result.find("=?");
    if (open == std::string::npos) break;
    const std::size_t close = FindClose(result, open);
    if (close == std::string_view::npos) {
      result.resize(open);
      break;
    }
    const std::string decoded = DecodeWord(std::string_view(result).substr(open + 2, close - open - 2));
    std::string_view after = std::string_view(result).substr(close + 2);
    std::size_t blanks = 0;
    while (blanks < after.size() && IsWhitespace(after[blanks])) ++blanks;
    if (blanks > 0 && after.substr(blanks, 2) == "=?") after.remove_prefix(blanks);

    std::string next;
    next.reserve(open + decoded.size() + after.size());
    next.append(result, 0, open).append(decoded).append(after);
    result = std::move(next);
  }
  return result;
}

std::string DecodeHeaderText(std::string_view value, TTextForm form) {
  return form == TTextForm::AnsiCodePage ? DecodeHeaderWords(value) : DecodeHeaderWordsAsUtf8(value);
}

}  // namespace nx
