#pragma once

#include <string>
#include <string_view>

namespace nx {

// Path helpers for Windows-style names: "\" and ":" are the delimiters, "/" is not.

// The text after the last "\" or ":", at most 260 characters.
std::string NameOfPath(std::string_view path);
// The text after the last "\", "/" or ":": for names taken from articles and files, which come
// in Windows form ("C:\dir\a.gif") as well as in this system's own ("/dir/a.gif").
std::string NameOfAnyPath(std::string_view path);

// The content type the system knows for the name's extension, else
// "application/octet-stream".
std::string ContentTypeOfFile(std::string_view fileName);

}  // namespace nx
