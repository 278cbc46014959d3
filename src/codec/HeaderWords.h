#pragma once

#include <string>
#include <string_view>

namespace nx {

// Longest header value the header-word decoder returns.
inline constexpr std::size_t MaxHeaderValueLength = 255;

// One Q-encoded text decoded as a single quoted-printable line; the result is its first line.
std::string DecodeQuotedPrintableWord(std::string_view text);

// Replaces every encoded word (=?charset?B?text?= or =?charset?Q?text?=) in a header value by its
// decoded bytes; whitespace between two encoded words is dropped, a word without its closing ?=
// ends the value there. EInOutError("Invalid Character") from a bad B text passes through.
std::string DecodeHeaderWords(std::string_view value);

}  // namespace nx
