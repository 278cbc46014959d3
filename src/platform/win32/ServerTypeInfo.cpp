// The system's type information, from the type library the server module
// carries as a resource: loaded at the first request (never while the module
// loads), released when the server can unload.
#include "platform/ServerTypeInfo.h"

#include <mutex>
#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/ModulePath.h"
#include "platform/win32/OleAutomationApi.h"

namespace nx::platform {

namespace {

constexpr int REGKIND_NONE = 2;
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MakeHResult(0x80029C4A);

std::mutex guard;
ITypeLib* library = nullptr;

HRESULT LoadOwnLibrary() {
  std::u16string path;
  try {
    path = TAnsiCodePage::Current().ToUtf16(ModulePathOf(reinterpret_cast<const void*>(&GetServerTypeInfo)));
  } catch (...) {
    return TYPE_E_CANTLOADLIBRARY;
  }
  const HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (Failed(hr)) library = nullptr;
  return hr;
}

}  // namespace

HRESULT GetServerTypeInfo(const GUID& guid, const std::function<ITypeInfo*()>&, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  const std::lock_guard lock(guard);
  if (library == nullptr)
    if (const HRESULT hr = LoadOwnLibrary(); Failed(hr)) return hr;
  return library->GetTypeInfoOfGuid(guid, info);
}

void ReleaseServerTypeInfo() {
  const std::lock_guard lock(guard);
  if (library != nullptr) library->Release();
  library = nullptr;
}

}  // namespace nx::platform
