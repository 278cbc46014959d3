#pragma once

#include <string>

#include "platform/AutoInterfaces.h"

namespace nx::scripthost {

using namespace nx::platform;

// Finds a class by ProgID in the registry (ProgID -> CLSID -> InprocServer32),
// loads its server library once for the process and talks to its exports.
class TServerLoader {
 public:
  // A new object's IDispatch (the caller releases it). Throws TAutomationError.
  static IDispatch* CreateObject(const std::string& progId);
  // DllCanUnloadNow of the library that serves progId (loading it if needed).
  static HRESULT CanUnloadNow(const std::string& progId);
};

}  // namespace nx::scripthost
