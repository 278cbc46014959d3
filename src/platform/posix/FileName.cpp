#include "platform/FileName.h"

#include "platform/posix/SystemFileName.h"

namespace nx::platform {

std::FILE* OpenFile(const std::string& name, const char* mode, TTextForm form) {
  return std::fopen(SystemFileName(name, form).c_str(), mode);
}

bool RemoveFile(const std::string& name, TTextForm form) {
  return std::remove(SystemFileName(name, form).c_str()) == 0;
}

}  // namespace nx::platform
