#pragma once

#include <string>
#include <string_view>

namespace nx {

// URL escapes in the query-string form: space as "+", other bytes as "%XX".

// Copies letters, digits and ! $ ' ( ) * - . _ @; space becomes "+"; every
// other byte becomes "%" and two upper-case hexadecimal digits.
std::string URLEncodeText(std::string_view text);
// "+" becomes a space, "%%" one "%", "%XX" the byte XX (either letter case).
// An escape that is not hexadecimal raises EConvertError
// "'$XX' is not a valid integer value". A "%" with fewer than two characters
// after it at the end of text is copied unchanged.
std::string URLDecodeText(std::string_view text);
// The same, writing into result and reusing its memory (text must not view result).
// After a failure result holds no meaningful text.
void URLEncodeText(std::string_view text, std::string& result);
void URLDecodeText(std::string_view text, std::string& result);

}  // namespace nx
