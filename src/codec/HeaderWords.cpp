#include "codec/HeaderWords.h"

#include <algorithm>

#include "codec/Base64.h"
#include "codec/QuotedPrintable.h"

namespace nx {
namespace {

bool IsWhitespace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// The position of the "?" of the ?= that closes the word opened at open, or npos. The "?" that ends
// a ?B? or ?Q? marker never closes.
std::size_t FindClose(std::string_view value, std::size_t open) {
  for (std::size_t i = open + 2; i + 1 < value.size(); ++i) {
    if (value[i] != '?' || value[i + 1] != '=') continue;
    const bool marker = value[i - 2] == '?' && (value[i - 1] == 'B' || value[i - 1] == 'Q');
    if (!marker) return i;
  }
  return std::string_view::npos;
}

// The text between "=?" and "?=": charset, "?", letter, "?", encoded text.
std::string DecodeWord(std::string_view inner) {
  const std::size_t mark = inner.find('?');
  const std::string_view rest = mark == std::string_view::npos ? std::string_view() : inner.substr(mark + 1);
  const char letter = rest.empty() ? '\0' : rest.front();
  const std::string_view text = rest.size() > 2 ? rest.substr(2) : std::string_view();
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
    default:  // an unknown encoding keeps its text as it is
      return std::string(text);
  }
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
    if (next.size() > MaxHeaderValueLength) next.resize(MaxHeaderValueLength);
    result = std::move(next);
  }
  return result;
}

}  // namespace nx
