#include "platform/FilePath.h"

#include <sys/stat.h>

#include "platform/posix/SystemFileName.h"

namespace nx::platform {

std::string AddPathDelimiter(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != PathDelimiter) result += PathDelimiter;
  return result;
}

namespace {

bool StatOf(const std::string& path, TTextForm form, struct stat& info) {
  return ::stat(SystemFileName(path, form).c_str(), &info) == 0;
}

}  // namespace

bool FileExists(const std::string& path, TTextForm form) {
  struct stat info {};
  return StatOf(path, form, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path, TTextForm form) {
  struct stat info {};
  return StatOf(path, form, info) && S_ISDIR(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b, TTextForm form) {
  struct stat first {};
  struct stat second {};
  return StatOf(a, form, first) && StatOf(b, form, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace nx::platform
