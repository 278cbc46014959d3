#pragma once

#include <cstddef>
#include <string_view>

// The vector step of Utf8ToUtf16: 16 bytes at a time while they hold only
// well-formed characters of one to three bytes.
namespace nx::platform::utf8 {

// Writes the UTF-16 of the text from at on into out and advances it; returns
// where the first window it could not take starts (at a character's start).
// out has room for as many units as the text has bytes from at on.
std::size_t WidenVector(std::string_view text, std::size_t at, char16_t*& out);

}  // namespace nx::platform::utf8
