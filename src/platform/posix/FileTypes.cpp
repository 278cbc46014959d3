/*
 * Looks up the content type of a file extension in the system's MIME table. The table is read and
 * parsed at the first lookup and then kept, so later changes to the file go unseen. If the file
 * cannot be read the table is empty and lookups return an empty string. Extensions are lowercased
 * both when stored and when sought.
 */
#include "platform/FileTypes.h"

#include "platform/AsciiCase.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace nx::platform {

namespace {

constexpr const char* kMimeTypesFile = "/etc/mime.types";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits one line into its blank-separated words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

const std::unordered_map<std::string, std::string>& SystemTable() {
  static const std::unordered_map<std::string, std::string> table = [] {
    std::ifstream file(kMimeTypesFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return ParseMimeTypes(text.str());
  }();
  return table;
}

}  // namespace

std::unordered_map<std::string, std::string> ParseMimeTypes(std::string_view text) {
  std::unordered_map<std::string, std::string> table;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Without a '#', find returns npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = Words(line);
    // The line "image/jpeg jpeg jpg" maps both jpeg and jpg to image/jpeg, and a type without
    // extensions adds nothing. emplace keeps the first type listed for an extension.
    for (std::size_t i = 1; i < words.size(); ++i) table.emplace(ascii::ToLower(words[i]), std::string(words[0]));
  }
  return table;
}

std::string ContentTypeForExtension(std::string_view extension) {
  if (extension.size() < 2 || extension.front() != '.') return {};
  const auto& table = SystemTable();
  const auto found = table.find(ascii::ToLower(extension.substr(1)));
  return found == table.end() ? std::string() : found->second;
}

}  // namespace nx::platform
