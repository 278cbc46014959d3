/*
 * Small text helpers for numbers, words, line wrapping and header-like parameters. They keep no
 * state, take views and return copies. Word positions count from 1, which leaves 0 to mean "not
 * found", and Trim underlies the parameter and quote helpers.
 */
#include "core/nxutils.h"

#include <algorithm>
#include <charconv>

#include "platform/AsciiCase.h"

namespace nx {

namespace {

// Without the cast, bytes above 127 would be negative where char is signed, and be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

bool IsNumChar(char c) { return c == '.' || (c >= '0' && c <= '9'); }

bool IsNumeric(std::string_view text) {
  // Checks characters, not form: "1.2.3" and "." pass too.
  return !text.empty() && std::all_of(text.begin(), text.end(), IsNumChar);
}

bool TryStrToInt32(std::string_view text, std::int32_t& value) {
  const char* const last = text.data() + text.size();
  std::int32_t read = 0;
  const auto [end, error] = std::from_chars(text.data(), last, read);
  // The whole text must be used up, so "12a" and " 12" fail, and value is left alone.
  if (text.empty() || error != std::errc() || end != last) return false;
  value = read;
  return true;
}

std::int32_t WordStart(std::int32_t n, std::string_view text, const TSysCharSet& delimiters) {
  if (n < 1) return 0;
  std::int32_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && delimiters.Contains(text[i])) ++i;
    if (i >= text.size()) break;
    // A run of delimiters counts as one: in ",,ab,c" word 2 starts at position 6.
    if (++count == n) return static_cast<std::int32_t>(i + 1);
    while (i < text.size() && !delimiters.Contains(text[i])) ++i;
  }
  return 0;
}

std::string WordAt(std::int32_t n, std::string_view text, const TSysCharSet& delimiters) {
  const std::int32_t start = WordStart(n, text, delimiters);
  if (start == 0) return {};
  std::size_t end = static_cast<std::size_t>(start) - 1;
  while (end < text.size() && !delimiters.Contains(text[end])) ++end;
  return std::string(text.substr(static_cast<std::size_t>(start) - 1, end - (start - 1)));
}

TWrappedLine WrapLine(std::string_view text, std::uint32_t width) {
  const std::size_t length = text.size();
  if (length <= width) return {std::string(text), {}};
  if (width == 0) return {{}, std::string(text)};

  // at(p) reads the 1-based position p.
  auto at = [&](std::size_t p) { return text[p - 1]; };
  // "hello big world" with width 7 runs on to the blank at 10 and back to 9, the end of "big".
  // That is past 7, so the cut moves back before this word, to 5, giving "hello" and "big world".
  std::size_t p = width;
  while (p <= length && at(p) != ' ') ++p;
  if (p > length) p = length;
  while (p >= 1 && at(p) == ' ') --p;

  std::size_t cut;
  if (p <= width) {
    cut = p;
  } else {
    std::size_t blank = p;
    while (blank >= 1 && at(blank) != ' ') --blank;
    if (blank == 0) {
      // A first word wider than the line is split: "abcdefgh" with width 3 gives "abc" and
      // "defgh".
      cut = width;
    } else {
      while (blank >= 1 && at(blank) == ' ') --blank;
      cut = blank;
    }
  }

  std::size_t restStart = cut;
  while (restStart < length && text[restStart] == ' ') ++restStart;
  return {std::string(text.substr(0, cut)), std::string(text.substr(restStart))};
}

std::string ParamValue(std::string_view name, std::string_view text) {
  // An empty name names no parameter.
  const std::size_t found = name.empty() ? std::string_view::npos : ascii::FindNoCase(text, name);
  if (found == std::string_view::npos) return {};
  // Skip the name and the "=" after it.
  const std::size_t after = found + name.size() + 1;
  const std::string remainder = Trim(after < text.size() ? text.substr(after) : std::string_view{});
  if (remainder.empty()) return {};

  std::string_view value;
  if (remainder.front() == '"') {
    const std::string_view quoted = std::string_view(remainder).substr(1);
    // A missing closing quote takes the rest of the text.
    value = quoted.substr(0, quoted.find('"'));
  } else {
    value = std::string_view(remainder).substr(0, remainder.find(' '));
  }
  if (!value.empty() && value.back() == ';') value.remove_suffix(1);
  // value points into remainder, so it is copied before returning.
  return Trim(value);
}

std::string FirstToken(std::string_view text) {
  return Trim(text.substr(0, text.find_first_of(" ;")));
}

std::string TrimQuotes(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string_view view = trimmed;
  while (!view.empty() && view.front() == '"') view.remove_prefix(1);
  while (!view.empty() && view.back() == '"') view.remove_suffix(1);
  return std::string(view);
}

std::string Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace nx
