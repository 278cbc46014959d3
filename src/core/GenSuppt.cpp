/*
 * Cuts bare file names out of paths and finds a content type by extension, in plain functions that
 * keep no state and return new strings.
 */
#include "core/GenSuppt.h"

#include "platform/FileTypes.h"

namespace nx {

namespace {

constexpr std::size_t kMaxNameLength = 260;

std::size_t LastDelimiter(std::string_view path) { return path.find_last_of("\\:"); }

}  // namespace

std::string NameOfPath(std::string_view path) {
  const std::size_t last = LastDelimiter(path);
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  // Counts bytes from the front, so a longer name loses its end, extension included.
  return std::string(name.substr(0, kMaxNameLength));
}

std::string NameOfAnyPath(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ContentTypeOfFile(std::string_view fileName) {
  // The extension with its point; a point inside a directory name is none.
  const std::size_t dot = fileName.find_last_of(".\\:/");
  // For "a.b/c" the last hit is the slash, so the default type is returned.
  if (dot != std::string_view::npos && fileName[dot] == '.') {
    std::string type = platform::ContentTypeForExtension(fileName.substr(dot));
    if (!type.empty()) return type;
  }
  return "application/octet-stream";
}

}  // namespace nx
