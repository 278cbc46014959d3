#pragma once

namespace nx::platform {

// How the components' 8-bit strings hold text: by default one byte per
// character of the ANSI code page; in Unicode mode UTF-8, so every
// character survives.
enum class TTextForm { AnsiCodePage, Utf8 };

}  // namespace nx::platform
