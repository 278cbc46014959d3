#pragma once

#include <string>

#include "hosting/TypeLibDescription.h"
#include "platform/Registry.h"

namespace nx::hosting {

// Registers the type library embedded in the server at modulePath (its full
// path), then writes the class's keys, naming the server in the form the
// registry is to hold (see platform::RegistrationPath).
void RegisterServer(platform::TRegistry& registry, const TTypeLibDesc& library, const std::string& modulePath);

// Unregisters the type library, then removes the class's keys, skipping
// keys that are missing.
void UnregisterServer(platform::TRegistry& registry, const TTypeLibDesc& library);

}  // namespace nx::hosting
