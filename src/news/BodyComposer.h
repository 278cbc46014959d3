#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TextForm.h"

namespace nx {

// The body lines of a post made from the lines being composed. Without wrap,
// or with a width below 1, every line goes unchanged. With wrap, a line is cut
// into the longest runs of whole words that fit in width (a longer word is cut
// at the width, blanks at a cut are dropped); CR LF, a lone CR and a lone LF
// inside a line each end a line first. Width counts bytes; in the Utf8 form a
// cut never falls inside a character (its bytes go to the next line).
std::vector<std::string> ComposeBody(const std::vector<std::string>& lines, bool wrap, std::int32_t width,
                                     TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx
