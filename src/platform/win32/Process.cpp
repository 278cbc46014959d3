#include "platform/Process.h"

#include "platform/LastError.h"
#include "platform/win32/WideFileName.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

// One argument quoted so that the C runtime's parser gives it back unchanged:
// backslashes double only before a quote.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + '"';
}

std::int32_t Fail(DWORD error) {
  SetLastError(static_cast<int>(error));
  return kWaitFailed;
}

// Starts commandLine as the system parses it, at normal priority with the
// busy cursor shown while it starts and the window-show value show (negative:
// the program's own choice), and waits for it.
std::int32_t StartAndWait(const std::string& commandLine, int show, const std::string& directory,
                          std::int32_t timeoutMs, TTextForm form) {
  std::wstring wideCommandLine = WideFileName(commandLine, form);
  const std::wstring wideDirectory = WideFileName(directory, form);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  if (show >= 0) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
  }
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, wideCommandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        wideDirectory.empty() ? nullptr : wideDirectory.c_str(), &startup, &process))
    return Fail(::GetLastError());
  ::CloseHandle(process.hThread);
  const DWORD waited = ::WaitForSingleObject(process.hProcess, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  const DWORD waitError = ::GetLastError();
  ::CloseHandle(process.hProcess);
  if (waited == WAIT_OBJECT_0) return kWaitEnded;
  if (waited == WAIT_TIMEOUT) return kWaitTimedOut;
  return Fail(waitError);
}

}  // namespace

std::int32_t SpawnAndWait(const std::vector<std::string>& arguments, const std::string& directory,
                          std::int32_t timeoutMs) {
  if (arguments.empty() || arguments.front().empty()) return Fail(ERROR_FILE_NOT_FOUND);
  std::string commandLine;
  for (const std::string& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
  return StartAndWait(commandLine, -1, directory, timeoutMs, TTextForm::AnsiCodePage);
}

// The command line goes to the system as given: the started program splits it.
std::int32_t RunAndWait(std::string_view commandLine, std::int16_t show, std::int32_t timeoutMs,
                        const std::string& directory, TTextForm form) {
  if (commandLine.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  return StartAndWait(std::string(commandLine), show, directory, timeoutMs, form);
}

}  // namespace nx::platform
