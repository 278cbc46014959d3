// The system registers the type library from the module's resources: the
// library's keys and the Interface keys of its dual interfaces.
#include "platform/TypeLibRegistration.h"

#include <filesystem>
#include <stdexcept>

#include "platform/AnsiCodePage.h"
#include "platform/GuidText.h"
#include "platform/win32/OleAutomationApi.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

constexpr int REGKIND_NONE = 2;
// The system kind the library was built for, which names its registration.
constexpr int SYS_WIN32 = 1;
constexpr int SYS_WIN64 = 3;
constexpr int OwnSysKind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;

void Check(HRESULT hr, const char* what) {
  // The code prints as signed decimal, so 0x80070005 reads -2147024891.
  if (Failed(hr)) throw std::runtime_error(std::string(what) + " failed (HRESULT " + std::to_string(hr) + ")");
}

bool IsRegistered(const TTypeLibIdentity& library) {
  const std::string key = "TypeLib\\" + GuidToString(library.libid) + "\\" +
                          std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
  HKEY handle = nullptr;
  // Only the version key's presence counts; the entries below it are not read.
  if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  ::RegCloseKey(handle);
  return true;
}

}  // namespace

void RegisterTypeLibrary(TRegistry&, const TTypeLibIdentity&, const std::string& modulePath) {
  const TAnsiCodePage& codePage = TAnsiCodePage::Current();
  const std::u16string path = codePage.ToUtf16(modulePath);
  const std::u16string helpDir = codePage.ToUtf16(std::filesystem::path(modulePath).parent_path().string());
  ITypeLib* typeLib = nullptr;
  Check(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &typeLib), "LoadTypeLibEx");
  const HRESULT hr = ::RegisterTypeLib(typeLib, path.c_str(), helpDir.c_str());
  typeLib->Release();
  Check(hr, "RegisterTypeLib");
}

void UnregisterTypeLibrary(TRegistry&, const TTypeLibIdentity& library) {
  if (!IsRegistered(library)) return;
  Check(::UnRegisterTypeLib(library.libid, library.majorVersion, library.minorVersion, library.lcid, OwnSysKind),
        "UnRegisterTypeLib");
}

}  // namespace nx::platform
