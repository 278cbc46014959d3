#include "news/BodyComposer.h"

#include <string_view>

#include "core/nxutils.h"

namespace nx {

namespace {

// Appends the pieces of one line that holds no line end.
bool IsContinuationByte(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

void AppendWrapped(std::vector<std::string>& body, std::string_view line, std::uint32_t width, TTextForm form) {
  if (line.empty()) {
    body.emplace_back();
    return;
  }
  std::string rest(line);
  while (!rest.empty()) {
    TWrappedLine piece = WrapLine(rest, width);
    if (form == TTextForm::Utf8 && !piece.Rest.empty() && IsContinuationByte(piece.Rest.front())) {
      // Cut inside a character: its first bytes move down with the rest of it,
      // unless it is all the line holds (a width below the character's size).
      std::size_t lead = piece.Head.size();
      while (lead > 0 && IsContinuationByte(piece.Head[lead - 1])) --lead;
      if (lead > 1) {
        piece.Rest.insert(0, piece.Head, lead - 1, std::string::npos);
        piece.Head.resize(lead - 1);
      } else {
        std::size_t end = 0;
        while (end < piece.Rest.size() && IsContinuationByte(piece.Rest[end])) ++end;
        piece.Head.append(piece.Rest, 0, end);
        // Blanks at a cut are dropped.
        const std::size_t next = piece.Rest.find_first_not_of(' ', end);
        piece.Rest.erase(0, next == std::string::npos ? piece.Rest.size() : next);
      }
    }
    body.push_back(std::move(piece.Head));
    rest = std::move(piece.Rest);
  }
}

}  // namespace

std::vector<std::string> ComposeBody(const std::vector<std::string>& lines, bool wrap, std::int32_t width,
                                     TTextForm form) {
  if (!wrap || width < 1) return lines;
  std::vector<std::string> body;
  body.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string_view text = line;
    for (;;) {
      const std::size_t end = text.find_first_of("\r\n");
      if (end == std::string_view::npos) {
        AppendWrapped(body, text, static_cast<std::uint32_t>(width), form);
        break;
      }
      AppendWrapped(body, text.substr(0, end), static_cast<std::uint32_t>(width), form);
      const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
      text.remove_prefix(next);
      // A line end at the very end of the line adds no empty line.
      if (text.empty()) break;
    }
  }
  return body;
}

}  // namespace nx
