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

}  // namespace nx
