#pragma once

#include <cstddef>
#include <string_view>

namespace nx {

// How the strings of an object hold text: one character per byte (the ANSI
// code page of the script host), or UTF-8 (the object speaks Unicode).
enum class TTextForm { Bytes, Utf8 };

// The longest head of text holding at most count characters of the form; a
// UTF-8 character is never cut (a byte that cannot start one counts with the
// character before it).
std::string_view CutText(std::string_view text, std::size_t count, TTextForm form);

}  // namespace nx
