#pragma once

#include <cstdio>
#include <string>

#include "platform/TextForm.h"

// Files opened by name. A name comes from a script in its object's text
// form (see TextForm.h) and reaches the system in the platform's own
// spelling of the same characters: UTF-8 on Linux, UTF-16 through the wide
// functions on Windows. Every opening of a file by name goes through here.
namespace nx::platform {

// std::fopen of the named file, with fopen's mode letters; null with errno
// set on failure.
std::FILE* OpenFile(const std::string& name, const char* mode, TTextForm form = TTextForm::AnsiCodePage);
// Removes the named file; false when it could not.
bool RemoveFile(const std::string& name, TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx::platform
