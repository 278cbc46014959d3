#include "platform/FileName.h"

#include "platform/win32/WideFileName.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

std::FILE* OpenFile(const std::string& name, const char* mode, TTextForm form) {
  const std::string modeText(mode);
  return ::_wfopen(WideFileName(name, form).c_str(), std::wstring(modeText.begin(), modeText.end()).c_str());
}

bool RemoveFile(const std::string& name, TTextForm form) {
  return ::DeleteFileW(WideFileName(name, form).c_str()) != 0;
}

}  // namespace nx::platform
