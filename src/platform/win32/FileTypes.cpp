#include "platform/FileTypes.h"

#include "platform/win32/Windows.h"

namespace nx::platform {

// The "Content Type" value of the extension's key in the classes root.
std::string ContentTypeForExtension(std::string_view extension) {
  if (extension.size() < 2 || extension.front() != '.') return {};
  const std::string key(extension);
  char data[256];
  DWORD size = sizeof data;
  if (::RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), "Content Type", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return {};
  return std::string(data);
}

}  // namespace nx::platform
