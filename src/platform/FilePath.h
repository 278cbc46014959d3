#pragma once

#include <string>
#include <string_view>

namespace nx::platform {

// The separator between a directory and the names inside it.
#ifdef _WIN32
inline constexpr char PathDelimiter = '\\';
#else
inline constexpr char PathDelimiter = '/';
#endif

// Appends PathDelimiter unless path is empty or already ends in one, so that
// path followed by a file name names a file inside that directory.
std::string AddPathDelimiter(std::string_view path);

// True when path names something that exists and is not a directory.
bool FileExists(const std::string& path);
// True when path names a directory.
bool DirectoryExists(const std::string& path);
// True when both paths name one existing file, whatever the spelling.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace nx::platform
