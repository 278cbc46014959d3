#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace nx::platform {

// The system's content type for a file extension given with its leading
// point (".pdf"), compared without letter case; empty when it has none.
// The source is the system's MIME types file (/etc/mime.types, read once), or
// on Windows the "Content Type" value of the extension's classes-root key.
std::string ContentTypeForExtension(std::string_view extension);

#ifndef _WIN32
// The table of a MIME types file: lines of a type followed by its extensions,
// "#" comments. Keys are lower-case extensions; the first mention wins.
std::unordered_map<std::string, std::string> ParseMimeTypes(std::string_view text);
#endif

}  // namespace nx::platform
