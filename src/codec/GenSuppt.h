#pragma once

#include <string>
#include <string_view>

namespace nx {

// Path helpers for Windows-style names: "\" and ":" are the delimiters, "/" is not.

// Appends "\" unless path is empty or already ends in one.
std::string AddBackslash(std::string_view path);
// The directory part: up to the last "\" or ":" (a drive root keeps its "\").
std::string DirOfPath(std::string_view path);
// The text after the last "\" or ":", at most 260 characters.
std::string NameOfPath(std::string_view path);

}  // namespace nx
