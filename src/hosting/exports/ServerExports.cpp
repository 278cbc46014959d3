// The four exports of an in-process server library, for the one server that
// the library defines with ThisServer.
#include "hosting/InprocServer.h"

using namespace nx::platform;
using nx::hosting::ThisServer;

extern "C" HRESULT NX_STDCALL DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return ThisServer().GetClassObject(clsid, iid, object);
}

extern "C" HRESULT NX_STDCALL DllCanUnloadNow() { return ThisServer().CanUnloadNow(); }

extern "C" HRESULT NX_STDCALL DllRegisterServer() {
  return ThisServer().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

extern "C" HRESULT NX_STDCALL DllUnregisterServer() { return ThisServer().UnregisterServer(); }
