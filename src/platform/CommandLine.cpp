// Splitting a command line is the same on every platform.
#include "platform/Process.h"

namespace nx::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    // Pushed even when it stays empty, so '' yields an empty word. Quoted and bare pieces that
    // touch join up: a'b c'd gives the single word "ab cd".
    std::string word;
    while (i < line.size() && !IsBlank(line[i])) {
      const char c = line[i++];
      if (c == '\'') {
        const std::size_t close = line.find('\'', i);
        if (close == std::string_view::npos) return std::nullopt;
        word.append(line.substr(i, close - i));
        i = close + 1;
      } else if (c == '"') {
        for (;;) {
          if (i >= line.size()) return std::nullopt;
          const char d = line[i++];
          if (d == '"') break;
          // Before another character the backslash itself is kept, so "a\b" in double quotes stays
          // a\b. The bounds test comes first because line[i] may lie past the end.
          if (d == '\\' && i < line.size() && std::string_view("\\\"$`\n").find(line[i]) != std::string_view::npos) {
            word += line[i++];
          } else {
            word += d;
          }
        }
      } else if (c == '\\') {
        // The next character is taken literally, so an escaped blank does not end the word.
        if (i >= line.size()) return std::nullopt;
        word += line[i++];
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace nx::platform
