#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/TTextFile.h"
#include "platform/SharedFile.h"

namespace nx {

// Path helpers for Windows-style names: "\" and ":" are the delimiters, "/" is not.

// Appends "\" unless path is empty or already ends in one.
std::string AddBackslash(std::string_view path);
// The directory part: up to the last "\" or ":" (a drive root keeps its "\").
std::string DirOfPath(std::string_view path);
// The text after the last "\" or ":", at most 260 characters.
std::string NameOfPath(std::string_view path);
// The text after the last "\", "/" or ":": for names taken from articles and files, which come
// in Windows form ("C:\dir\a.gif") as well as in this system's own ("/dir/a.gif").
std::string NameOfAnyPath(std::string_view path);

// The content type the system knows for the name's extension, else
// "application/octet-stream".
std::string ContentTypeOfFile(std::string_view fileName);

// Waits until fileName opens with mode (first try after 10 ms, then every
// 10 ms), to learn that another program has finished writing it. False when
// it did not open within 10 seconds. See TSharedFile for what a share mode
// means on Linux.
bool WaitForFileAccess(const std::string& fileName, platform::TOpenMode mode);

// Opens file for reading while others may read it too; 0, or the system's
// error number of the failed open.
int OpenTextShared(TTextFile& file);

// Runs commandLine (program and arguments split by the shell's quoting rules,
// no shell involved) in directory (empty: the current directory) and waits up
// to timeoutMs for it: 0 when it ended, 258 when it still runs (it is left
// running), -1 when it could not start or the wait failed, with the cause in
// platform::GetLastError() (EINVAL for a command line that does not split).
// show, the window-show value, has no meaning where programs have no windows.
std::int32_t RunAndWait(std::string_view commandLine, std::int16_t show, std::int32_t timeoutMs,
                        const std::string& directory);

}  // namespace nx
