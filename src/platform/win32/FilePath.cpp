#include "platform/FilePath.h"

#include "platform/win32/WideFileName.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

DWORD Attributes(const std::string& path, TTextForm form) {
  return ::GetFileAttributesW(WideFileName(path, form).c_str());
}

// The volume and index that identify a file, whatever path names it.
struct TFileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

bool IdentityOf(const std::string& path, TTextForm form, TFileIdentity& identity) {
  // Directories open only with backup semantics; nothing is read or locked.
  const HANDLE file = ::CreateFileW(WideFileName(path, form).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return known;
}

}  // namespace

std::string AddPathDelimiter(std::string_view path) {
  std::string result(path);
  // An empty path stays empty, since a lone delimiter would name the root.
  if (!result.empty() && !IsDelimiter(result.back())) result += PathDelimiter;
  return result;
}

bool FileExists(const std::string& path, TTextForm form) {
  const DWORD attributes = Attributes(path, form);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path, TTextForm form) {
  const DWORD attributes = Attributes(path, form);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SameFile(const std::string& a, const std::string& b, TTextForm form) {
  TFileIdentity first, second;
  return IdentityOf(a, form, first) && IdentityOf(b, form, second) && first.volume == second.volume &&
         first.indexHigh == second.indexHigh && first.indexLow == second.indexLow;
}

}  // namespace nx::platform
