// Hosts here read the reduced ITypeInfo, which the server describes itself.
#include "platform/ServerTypeInfo.h"

namespace nx::platform {

HRESULT GetServerTypeInfo(const GUID&, const std::function<ITypeInfo*()>& reduced, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = reduced();
  return *info ? S_OK : E_OUTOFMEMORY;
}

void ReleaseServerTypeInfo() {}

}  // namespace nx::platform
