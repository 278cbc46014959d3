#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextForm.h"

namespace nx::platform {

// Results of SpawnAndWait, as the wait reports them.
inline constexpr std::int32_t kWaitEnded = 0;
inline constexpr std::int32_t kWaitTimedOut = 258;
inline constexpr std::int32_t kWaitFailed = -1;

// Splits a command line into words by the shell's quoting rules, without any
// expansion: blanks separate words; '...' keeps everything literally; "..."
// keeps everything but a backslash before \ " $ ` or a line break; a backslash
// outside quotes keeps the next character. Nothing when a quote is not closed
// or a backslash ends the line.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view commandLine);

// Starts arguments[0] (searched in PATH when it holds no "/"; a relative path
// is taken from this process's current directory, not from directory) with the
// arguments, without a shell, in directory (empty: this process's current
// directory, which never changes), with this process's environment and open
// files. Waits up to timeoutMs milliseconds (negative: no limit) for it to end:
// kWaitEnded, kWaitTimedOut (it keeps running) or kWaitFailed, after which
// GetLastError() holds the system's error number.
std::int32_t SpawnAndWait(const std::vector<std::string>& arguments, const std::string& directory,
                          std::int32_t timeoutMs);

// Runs commandLine (split by SplitCommandLine, no shell involved) in directory
// as SpawnAndWait does: 0 when it ended, 258 when it still runs (it is left
// running), -1 when it could not start or the wait failed, with the cause in
// GetLastError() (EINVAL for a command line that does not split). show, the
// window-show value, has no meaning where programs have no windows. The
// command line and directory are text of the given form, and reach the
// system in its own spelling (see FileName.h).
std::int32_t RunAndWait(std::string_view commandLine, std::int16_t show, std::int32_t timeoutMs,
                        const std::string& directory, TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx::platform
