/*
 * Splits Windows-style paths by searching for their last backslash or colon, so a forward slash
 * counts as an ordinary character in both the directory and the name.
 */
#include "codec/GenSuppt.h"

namespace nx {

namespace {

constexpr std::size_t kMaxNameLength = 260;

std::size_t LastDelimiter(std::string_view path) { return path.find_last_of("\\:"); }

}  // namespace

std::string AddBackslash(std::string_view path) {
  if (path.empty() || path.back() == '\\') return std::string(path);
  return std::string(path) + '\\';
}

std::string DirOfPath(std::string_view path) {
  const std::size_t last = LastDelimiter(path);
  if (last == std::string_view::npos) return {};
  if (last == 0) return std::string(path.substr(0, 1));
  if (path[last] == ':') return std::string(path.substr(0, last + 1));
  // A root directory keeps its backslash: "C:\x.txt" gives "C:\", while "C:\a\x.txt" gives "C:\a"
  // without one.
  if (path[last - 1] == ':') return std::string(path.substr(0, last + 1));
  return std::string(path.substr(0, last));
}

std::string NameOfPath(std::string_view path) {
  const std::size_t last = LastDelimiter(path);
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  return std::string(name.substr(0, kMaxNameLength));
}

}  // namespace nx
