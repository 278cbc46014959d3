/*
 * Creates an empty file with a unique name in the temporary directory and returns its path, or an
 * empty string with the reason in error.
 */
#include "platform/TempFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace nx::platform {

std::string CreateUniqueTempFile(const std::string& prefix, std::string& error) {
  std::error_code ec;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  const std::string pattern = (directory / (prefix + "XXXXXX")).string();
  // mkstemp replaces the six X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  ::close(fd);
  return std::string(name.data());
}

}  // namespace nx::platform
