/*
 * Turns a ProgID into a live object of an in-process server. FindClass follows the registry to the
 * CLSID and library path and loads the library on first use; CreateObject then asks the library's
 * class factory for an IDispatch. Both public methods go through FindClass, so they share its
 * loaded libraries and its errors.
 */
#include "hosting/scripthost/ServerLoader.h"

#include <map>
#include <memory>

#include "hosting/scripthost/AutomationError.h"
#include "platform/Registry.h"
#include "platform/SharedLibrary.h"

namespace nx::scripthost {

namespace {

// The code tells which step of FindClass failed: no CLSID for the ProgID, no usable class entry,
// or a library that does not load.
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x8004015F);

// Each char becomes one UTF-16 unit without decoding, so text has to be ASCII to come out
// unchanged.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct TServerClass {
  CLSID clsid;
  TSharedLibrary* library;
};

// Libraries stay loaded for the life of the process, as objects may outlive any scope.
TServerClass FindClass(const std::string& progId) {
  static auto* loaded = new std::map<std::string, std::unique_ptr<TSharedLibrary>>;
  const TRegistry registry(TRegistry::DefaultPath());
  const auto clsidText = registry.Value(progId + "\\Clsid", "");
  if (!clsidText) throw TAutomationError(CO_E_CLASSSTRING, Wide(progId), u"Invalid class string");
  const auto path = registry.Value("CLSID\\" + *clsidText + "\\InprocServer32", "");
  if (!path) throw TAutomationError(REGDB_E_CLASSNOTREG, Wide(progId), u"Class not registered");
  CLSID clsid;
  try {
    clsid = ParseGuid(*clsidText);
  } catch (const std::invalid_argument&) {
    throw TAutomationError(REGDB_E_CLASSNOTREG, Wide(progId), u"Class not registered");
  }
  // Keyed by path, so ProgIDs served by the same file share one library. If loading throws, the
  // entry stays null and the next call tries again.
  auto& library = (*loaded)[*path];
  if (!library) {
    try {
      library = std::make_unique<TSharedLibrary>(*path);
    } catch (const std::runtime_error& e) {
      throw TAutomationError(CO_E_DLLNOTFOUND, Wide(progId), Wide(e.what()));
    }
  }
  return {clsid, library.get()};
}

}  // namespace

IDispatch* TServerLoader::CreateObject(const std::string& progId) {
  const TServerClass found = FindClass(progId);
  auto getClassObject = found.library->Export<DllGetClassObjectProc>("DllGetClassObject");
  IClassFactory* factory = nullptr;
  HRESULT hr = getClassObject(found.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (Failed(hr)) throw TAutomationError(hr, Wide(progId), u"Cannot get the class factory");
  IDispatch* object = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
  // The factory is needed for this one call, so it is released before the result is checked and
  // goes on failure too.
  factory->Release();
  if (Failed(hr)) throw TAutomationError(hr, Wide(progId), u"Cannot create the object");
  return object;
}

// Merely reports the server's answer; the library stays loaded either way.
HRESULT TServerLoader::CanUnloadNow(const std::string& progId) {
  return FindClass(progId).library->Export<DllCanUnloadNowProc>("DllCanUnloadNow")();
}

}  // namespace nx::scripthost
