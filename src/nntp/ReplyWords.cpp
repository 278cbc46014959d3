#include "nntp/ReplyWords.h"

#include "core/nxutils.h"

namespace nx {

namespace {

// Without the cast, bytes above 127 would be negative where char is signed, and be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string_view TrimText(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::string ReplyWord(std::string_view text, int n, bool firstOnly) {
  for (int i = 0; i < n; ++i) {
    const auto blank = text.find(' ');
    if (blank == std::string_view::npos) return {};
    // Trimming here makes a run of blanks one separator: word 1 of "211  12 3" is "12".
    text = TrimText(text.substr(blank + 1));
  }
  if (firstOnly) text = text.substr(0, text.find(' '));
  return std::string(TrimText(text));
}

std::int32_t ReplyNumber(std::string_view text, int n) {
  const std::string found = ReplyWord(text, n, true);
  std::string_view word = found;
  if (word.starts_with('+')) word.remove_prefix(1);
  std::int32_t value = -1;
  return TryStrToInt32(word, value) ? value : -1;
}

std::optional<std::int32_t> ReplyCounter(std::string_view text, int n) {
  const std::string found = ReplyWord(text, n, true);
  std::string_view digits = found;
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
  std::int32_t value = -1;
  if (!TryStrToInt32(digits, value) || (negative && value != 0)) return std::nullopt;
  return value;
}

}  // namespace nx
