#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nx {

// Appends text to lines, one line per CR LF-ended piece: a final CR LF adds no
// empty line, an empty text adds nothing, a lone CR or LF stays in its line.
void AppendBodyText(std::vector<std::string>& lines, std::string_view text);

// The lines joined by CR LF, with nothing after the last one; empty lines
// before the first non-empty line are left out.
std::string JoinBodyText(const std::vector<std::string>& lines);

// Body bytes as UTF-8 text: decoded from the charset label names, or as
// undeclared text (UTF-8 when valid, else windows-1252) when it names none
// or one that is unknown. Valid UTF-8 that needs no decoding is kept as it is.
std::string DecodeBodyText(std::string bytes, std::string_view label);

}  // namespace nx
