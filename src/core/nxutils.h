#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/TSysCharSet.h"

namespace nx {

// Text helpers shared by the header, body and article code.
// Positions are 1-based; a blank is the space character; to trim is to drop
// every leading and trailing character of code 0 to 32.

// True for "." and the digits 0 to 9.
bool IsNumChar(char c);
// True when text is not empty and made only of IsNumChar characters.
bool IsNumeric(std::string_view text);
// Reads the whole of text as a decimal 32-bit integer with an optional "-";
// false (value unchanged) for anything else.
bool TryStrToInt32(std::string_view text, std::int32_t& value);

// The 1-based position of the n-th word of text (words are maximal runs of
// characters outside delimiters); 0 when there is no such word or n < 1.
std::int32_t WordStart(std::int32_t n, std::string_view text, const TSysCharSet& delimiters);
// The n-th word of text; empty when there is none.
std::string WordAt(std::int32_t n, std::string_view text, const TSysCharSet& delimiters);

struct TWrappedLine {
  std::string Head;
  std::string Rest;
};
// Splits text into a head of at most width characters, broken between words
// where possible, and the rest with its leading blanks dropped. Width 0 makes
// no progress: the head is empty and the rest is the whole text.
TWrappedLine WrapLine(std::string_view text, std::uint32_t width);

// The value of the parameter name (found case-insensitively anywhere in text),
// quoted or unquoted, without a final ";" and trimmed; empty when absent.
std::string ParamValue(std::string_view name, std::string_view text);
// The text up to the first blank or ";", trimmed.
std::string FirstToken(std::string_view text);
// Trims text, then drops every leading and then every trailing double quote.
std::string TrimQuotes(std::string_view text);
// Drops every leading and trailing character of code 0 to 32.
std::string Trim(std::string_view text);

}  // namespace nx
