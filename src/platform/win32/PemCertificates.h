#pragma once

#include <string>

#include "platform/win32/SecurityApi.h"

namespace nx::platform {

// Adds every certificate of the PEM file at path to store. False when the
// file cannot be read or holds no certificate.
bool AddPemCertificates(const std::string& path, HCERTSTORE store);

}  // namespace nx::platform
