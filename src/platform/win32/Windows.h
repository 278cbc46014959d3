#pragma once

// The system headers as every file of this folder includes them: without the
// min/max macros and the rarely used parts.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The window-class function's macro would rename IProvideClassInfo's method
// (AutoInterfaces.h) in the files that see both; nothing here calls it.
#undef GetClassInfo
