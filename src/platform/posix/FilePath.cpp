/*
 * Joins and tests paths. The tests use stat, which follows symbolic links, so a link counts as its
 * target; when stat fails for whatever reason, the answer is false.
 */
#include "platform/FilePath.h"

#include <sys/stat.h>

namespace nx::platform {

std::string AddPathDelimiter(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != PathDelimiter) result += PathDelimiter;
  return result;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Inode numbers are unique only within a device, so both are compared; hard links to one file
  // match.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace nx::platform
