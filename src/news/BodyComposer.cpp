#include "news/BodyComposer.h"

#include <string_view>

#include "core/nxutils.h"

namespace nx {

namespace {

// Appends the pieces of one line that holds no line end.
void AppendWrapped(std::vector<std::string>& body, std::string_view line, std::uint32_t width) {
  if (line.empty()) {
    body.emplace_back();
    return;
  }
  std::string rest(line);
  while (!rest.empty()) {
    TWrappedLine piece = WrapLine(rest, width);
    body.push_back(std::move(piece.Head));
    rest = std::move(piece.Rest);
  }
}

}  // namespace

std::vector<std::string> ComposeBody(const std::vector<std::string>& lines, bool wrap, std::int32_t width) {
  if (!wrap || width < 1) return lines;
  std::vector<std::string> body;
  body.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string_view text = line;
    for (;;) {
      const std::size_t end = text.find_first_of("\r\n");
      if (end == std::string_view::npos) {
        AppendWrapped(body, text, static_cast<std::uint32_t>(width));
        break;
      }
      AppendWrapped(body, text.substr(0, end), static_cast<std::uint32_t>(width));
      const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
      text.remove_prefix(next);
      // A line end at the very end of the line adds no empty line.
      if (text.empty()) break;
    }
  }
  return body;
}

}  // namespace nx
