#include "hosting/InprocServer.h"

#include "hosting/ServerRegistration.h"
#include "platform/ModulePath.h"
#include "platform/Registry.h"
#include "platform/ServerTypeInfo.h"

namespace nx::hosting {

using platform::TRegistry;

HRESULT TInprocServer::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != library_.clsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory_.QueryInterface(iid, object);
}

HRESULT TInprocServer::CanUnloadNow() {
  const HRESULT answer = counters_.CanUnloadNow();
  if (answer == S_OK) platform::ReleaseServerTypeInfo();
  return answer;
}

HRESULT TInprocServer::RegisterServer(const void* moduleAddress) {
  try {
    const std::string modulePath = platform::ModulePathOf(moduleAddress);
    TRegistry::Edit(TRegistry::DefaultPath(),
                    [&](TRegistry& registry) { hosting::RegisterServer(registry, library_, modulePath); });
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT TInprocServer::UnregisterServer() {
  try {
    TRegistry::Edit(TRegistry::DefaultPath(),
                    [&](TRegistry& registry) { hosting::UnregisterServer(registry, library_); });
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace nx::hosting
