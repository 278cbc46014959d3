#pragma once

#include <string>
#include <string_view>

#include "platform/TextForm.h"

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

// Paths are text of the given form (see FileName.h).
// True when path names something that exists and is not a directory.
bool FileExists(const std::string& path, TTextForm form = TTextForm::AnsiCodePage);
// True when path names a directory.
bool DirectoryExists(const std::string& path, TTextForm form = TTextForm::AnsiCodePage);
// True when both paths name one existing file, whatever the spelling.
bool SameFile(const std::string& a, const std::string& b, TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx::platform
