#pragma once

#include <string>
#include <string_view>

#include "core/TextForm.h"

namespace nx {

// One Q-encoded text decoded as a single quoted-printable line; the result is its first line.
std::string DecodeQuotedPrintableWord(std::string_view text);

// Replaces every encoded word (=?charset?B?text?= or =?charset?Q?text?=) in a header value by its
// decoded bytes; whitespace between two encoded words is dropped, a word without its closing ?=
// ends the value there. EInOutError("Invalid Character") from a bad B text passes through.
// Nothing is cut: the caller cuts the decoded text.
std::string DecodeHeaderWords(std::string_view value);

// A header value as text of the form. AnsiCodePage: DecodeHeaderWords. Utf8: each run of encoded words
// in one charset is joined and then decoded from that charset (so a character split across two
// words survives); text outside them, and words in an unknown charset, are read as undeclared
// text (UTF-8 when valid, else windows-1252); a "=?" that starts no well-formed word is text.
std::string DecodeHeaderText(std::string_view value, TTextForm form);

}  // namespace nx
