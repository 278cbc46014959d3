#pragma once

#include <string>
#include <string_view>

// How an object's strings cross the automation interface. Below it strings
// are 8-bit: by default one byte per character of the ANSI code page; an
// object in Unicode mode holds UTF-8 text, so every character survives,
// surrogate pairs included.
namespace nx::hosting {

enum class TStringForm { AnsiCodePage, Utf8 };

std::string StringFromUtf16(std::u16string_view text, TStringForm form);
std::u16string StringToUtf16(std::string_view text, TStringForm form);

}  // namespace nx::hosting
