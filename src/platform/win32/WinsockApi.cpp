// The Windows Sockets binding of this platform is loaded by name as elsewhere;
// its functions take a window handle where the binding's types take a
// NotificationWindow, so none is bound yet: every lookup reports the function
// as missing, and the connection layer fails with that text.
#include "platform/WinsockApi.h"

#include "platform/win32/Windows.h"

namespace nx::platform {

// The system's numbers already are Windows Sockets numbers.
int ToWinsockError(int errorValue) { return errorValue >= 10000 ? errorValue : 10000 + errorValue; }

int ToLookupError(int lookupError) { return lookupError >= ErrorHostNotFound ? lookupError : ErrorHostNotFound; }

const char* SocketLibraryFileName() { return "wsock32.dll"; }

void* LoadSocketLibrary(const std::string& fileName) {
  return reinterpret_cast<void*>(::LoadLibraryA(fileName.c_str()));
}

void UnloadSocketLibrary(void* handle) {
  if (handle != nullptr) ::FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

GenericFunction FindSocketFunction(const std::string&) { return nullptr; }

}  // namespace nx::platform
