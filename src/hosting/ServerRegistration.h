#pragma once

#include <string>

#include "hosting/TypeLibDescription.h"
#include "platform/Registry.h"

namespace nx::hosting {

// Writes the type library's and the class's keys for the server at
// modulePath, given in the form the registry is to hold (see
// platform::RegistrationPath).
void RegisterServer(platform::TRegistry& registry, const TTypeLibDesc& library, const std::string& modulePath);

// Removes what RegisterServer wrote, skipping keys that are missing.
void UnregisterServer(platform::TRegistry& registry, const TTypeLibDesc& library);

}  // namespace nx::hosting
