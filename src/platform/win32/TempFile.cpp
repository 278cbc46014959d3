/*
 * Creates an empty, uniquely named file in the system's temporary directory and returns its path.
 * On failure the path comes back empty and error holds the reason as text.
 */
#include "platform/TempFile.h"

#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

std::string SystemErrorText(DWORD code) {
  char text[512];
  // Inserts such as %1 stay as written, because no arguments are passed to fill them.
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
  // A code without a text gives length 0, which leads to the numbered fallback below.
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace

std::string CreateUniqueTempFile(const std::string& prefix, std::string& error) {
  char directory[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof directory, directory);
  if (length == 0 || length > sizeof directory) {
    error = SystemErrorText(::GetLastError());
    return {};
  }
  char name[MAX_PATH];
  // Creates the file, so that its name stays taken.
  if (::GetTempFileNameA(directory, prefix.c_str(), 0, name) == 0) {
    error = SystemErrorText(::GetLastError());
    return {};
  }
  return name;
}

}  // namespace nx::platform
