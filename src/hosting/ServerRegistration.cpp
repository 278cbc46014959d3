#include "hosting/ServerRegistration.h"

#include "platform/ModulePath.h"
#include "platform/TypeLibRegistration.h"

namespace nx::hosting {

using platform::GuidToString;
using platform::TRegistry;

namespace {

platform::TTypeLibIdentity Identity(const TTypeLibDesc& library) {
  return {library.libid, library.majorVersion, library.minorVersion, library.lcid, library.helpString};
}

std::string Version(const TTypeLibDesc& library) {
  return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

std::string ClassKey(const TTypeLibDesc& library) { return "CLSID\\" + GuidToString(library.clsid); }

}  // namespace

void RegisterServer(TRegistry& registry, const TTypeLibDesc& library, const std::string& modulePath) {
  platform::RegisterTypeLibrary(registry, Identity(library), modulePath);

  const std::string clsid = ClassKey(library);
  const std::string progId = library.ProgID();
  const std::string description(library.classHelpString);
  registry.SetValue(clsid, "", description);
  registry.SetValue(clsid + "\\InprocServer32", "", platform::RegistrationPath(modulePath));
  registry.SetValue(clsid + "\\InprocServer32", "ThreadingModel", "Apartment");
  registry.SetValue(progId, "", description);
  registry.SetValue(progId + "\\Clsid", "", GuidToString(library.clsid));
  registry.SetValue(clsid + "\\ProgID", "", progId);
  registry.SetValue(clsid + "\\Version", "", Version(library));
  registry.SetValue(clsid + "\\TypeLib", "", GuidToString(library.libid));
}

void UnregisterServer(TRegistry& registry, const TTypeLibDesc& library) {
  platform::UnregisterTypeLibrary(registry, Identity(library));

  const std::string clsid = ClassKey(library);
  const std::string progId = library.ProgID();
  for (const std::string& key : {clsid + "\\TypeLib", clsid + "\\Version", clsid + "\\ProgID", progId + "\\Clsid",
                                 progId, clsid + "\\InprocServer32", clsid})
    registry.DeleteKey(key);
}

}  // namespace nx::hosting
