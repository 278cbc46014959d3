/*
 * Keeps what follows the last separator, so a name ending in one gives an empty string.
 */
#include "message/AttachmentName.h"

namespace nx {

std::string AttachmentName(std::string_view fileName) {
  const std::size_t last = fileName.find_last_of("\\/:");
  return std::string(last == std::string_view::npos ? fileName : fileName.substr(last + 1));
}

}  // namespace nx
