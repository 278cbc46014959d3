#include "news/BodyText.h"

#include <optional>

#include "platform/Charset.h"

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
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

std::string DecodeBodyText(std::string bytes, std::string_view label) {
  const std::optional<platform::TCharset> charset = platform::TCharset::Find(label);
  if ((!charset || *charset == platform::TCharset::Utf8()) && platform::IsValidUtf8(bytes)) return bytes;
  return charset ? charset->Decode(bytes) : platform::DecodeUndeclared(bytes);
}

}  // namespace nx
