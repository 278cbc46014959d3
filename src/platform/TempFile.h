#pragma once

#include <string>

namespace nx::platform {

// Creates a new empty file with a unique name in the temporary-files directory,
// named from prefix and a unique part. Returns its path, or an empty string with
// the reason in error when no file could be made.
std::string CreateUniqueTempFile(const std::string& prefix, std::string& error);

}  // namespace nx::platform
