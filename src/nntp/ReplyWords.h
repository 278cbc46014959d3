#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nx {

// The text without its leading and trailing characters of codes 0 to 32.
std::string_view TrimText(std::string_view text);

// Drops n blank-separated words from the front of text (trimming after each
// drop); with firstOnly keeps only the next word. Empty when text has fewer words.
std::string ReplyWord(std::string_view text, int n, bool firstOnly);

// ReplyWord(text, n, true) as a decimal integer; -1 when it is not one.
std::int32_t ReplyNumber(std::string_view text, int n);

// ReplyNumber for a counter, which must lie in 0 .. 2^31-1: empty when the
// word is a decimal number outside that range (negative, or too large for 32
// bits); -1, as ReplyNumber, when the word is missing or not a number.
std::optional<std::int32_t> ReplyCounter(std::string_view text, int n);

}  // namespace nx
