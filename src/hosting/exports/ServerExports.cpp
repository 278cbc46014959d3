// The four exports of an in-process server library, for the one server that
// the library defines with ThisServer.
#include "hosting/InprocServer.h"

using namespace nx::platform;
using nx::hosting::ThisServer;

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return ThisServer().GetClassObject(clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ThisServer().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
  return ThisServer().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

extern "C" HRESULT DllUnregisterServer() { return ThisServer().UnregisterServer(); }
