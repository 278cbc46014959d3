// regsvr [-u] LIBRARY: registers (or with -u unregisters) an in-process
// server by calling its own registration export.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/AutoInterfaces.h"
#include "platform/SharedLibrary.h"

using namespace nx::platform;

int main(int argc, char** argv) {
  const bool unregister = argc == 3 && std::string(argv[1]) == "-u";
  // "regsvr -u" alone has argc 2, so the first test passes and the leading dash brings up the
  // usage text. Without arguments the count fails first, and argv[0] is not looked at.
  if (argc != 2 + (unregister ? 1 : 0) || std::string(argv[argc - 1]).starts_with("-")) {
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n");
    return 2;
  }
  const std::string library = argv[argc - 1];
  const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  try {
    // A named object, so that it outlives the call into the library's code below.
    TSharedLibrary server(library);
    const HRESULT hr = server.Export<DllRegisterServerProc>(exportName)();
    // A failed result exits with 1, as an exception does; 2 is kept for wrong usage.
    if (Failed(hr)) {
      std::fprintf(stderr, "regsvr: %s in %s failed with 0x%08X\n", exportName, library.c_str(),
                   static_cast<unsigned>(hr));
      return 1;
    }
    std::printf("%s in %s succeeded.\n", exportName, library.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "regsvr: %s: %s\n", library.c_str(), e.what());
    return 1;
  }
}
