/*
 * Converts between a single text and a list of lines with CR LF as the separator; splitting
 * appends, so repeated calls build up one body.
 */
#include "news/BodyText.h"

namespace nx {

void AppendBodyText(std::vector<std::string>& lines, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(text);
      return;
    }
    lines.emplace_back(text.substr(0, end));
    // After "a\r\n" nothing remains, so the loop ends without an extra empty line.
    text.remove_prefix(end + 2);
  }
}

std::string JoinBodyText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace nx
