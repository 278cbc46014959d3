#pragma once

#include <string>
#include <string_view>

namespace nx {

// HTML character references for UTF-8 text (an Expert in Unicode mode).

// ASCII as the 8-bit encoder writes it (the entities of '"', '&', '<' and
// '>', a space for control characters below 31 other than TAB and CR,
// "&#127;"), every other character as its HTML 4 named reference when it has
// one, else as a decimal numeric reference ("&#1055;", "&#128512;"). A byte
// that is not UTF-8 counts as U+FFFD.
std::string HTMLEncodeUnicode(std::string_view text);
// Every HTML 4 named reference (and "&apos;"), the longest name that
// matches, with or without its ";", and every numeric reference, decimal or
// hexadecimal ("&#x1F600;"), of a Unicode character; anything else stays as
// written.
std::string HTMLDecodeUnicode(std::string_view text);

}  // namespace nx
