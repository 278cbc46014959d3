#include "platform/Process.h"

#include "platform/LastError.h"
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

}  // namespace

std::int32_t SpawnAndWait(const std::vector<std::string>& arguments, const std::string& directory,
                          std::int32_t timeoutMs) {
  if (arguments.empty() || arguments.front().empty()) return Fail(ERROR_FILE_NOT_FOUND);
  std::string commandLine;
  for (const std::string& argument : arguments) commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process))
    return Fail(::GetLastError());
  ::CloseHandle(process.hThread);
  const DWORD waited = ::WaitForSingleObject(process.hProcess, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  const DWORD waitError = ::GetLastError();
  ::CloseHandle(process.hProcess);
  if (waited == WAIT_OBJECT_0) return kWaitEnded;
  if (waited == WAIT_TIMEOUT) return kWaitTimedOut;
  return Fail(waitError);
}

}  // namespace nx::platform
