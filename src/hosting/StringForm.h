#pragma once

#include <string>
#include <string_view>

#include "platform/TextForm.h"

// How an object's strings cross the automation interface: UTF-16 outside,
// 8-bit text of the object's form inside (the ANSI code page, or UTF-8 in
// Unicode mode, where surrogate pairs become one character).
namespace nx::hosting {

using platform::TTextForm;

std::string StringFromUtf16(std::u16string_view text, TTextForm form);
std::u16string StringToUtf16(std::string_view text, TTextForm form);

}  // namespace nx::hosting
