/*
 * Finds the article fixtures and turns their expectation files into values a test can compare.
 * ArticleCases lists the case names, and ParseExpected reads "Key: value" lines into an
 * ExpectedArticle, passing fields that may hold control or non-ASCII bytes through Unescape. Body
 * and Attachment lines add up in file order, and a Data line belongs to the latest Attachment, so
 * it has to follow one.
 */
#pragma once

// The article fixtures in tests/data/articles: each <case>.txt is an article
// as a news server delivers it, each <case>.expected what decoding it gives.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../support/TestHelpers.h"

namespace nx::test {

struct ExpectedAttachment {
  std::string name;
  std::string type;
  int encoding = 0;
  std::string data;
  bool wholeArticle = false;  // the data are the article text itself
};

// An unset optional means the file says nothing about that field, which differs from expecting an
// empty string.
struct ExpectedArticle {
  std::optional<std::string> error;
  std::optional<std::string> subject;
  std::optional<std::string> senderName;
  std::optional<std::string> senderAddress;
  std::optional<std::string> encoding;
  std::optional<std::string> charSet;
  std::optional<std::string> contentType;
  std::vector<std::string> body;
  std::vector<ExpectedAttachment> attachments;
};

inline std::string ArticlesDir() { return std::string(NX_TEST_DATA_DIR) + "/articles"; }

// Sorted, because a directory is listed in no particular order and the test order should be
// stable.
inline std::vector<std::string> ArticleCases() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ArticlesDir())) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'x' && i + 2 < text.size()) {
      // Takes exactly two hex digits: \xE9 gives the byte 233. Skipping 2 leaves i on the last
      // digit, and the loop moves past it.
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

inline ExpectedArticle ParseExpected(const std::string& text) {
  ExpectedArticle expected;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first colon separates, so values may contain colons; lines without one are skipped.
    const std::size_t colon = line.find(':');
    if (line.empty() || colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    // Removes one space only, so further leading spaces belong to the value.
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (key == "Error") {
      expected.error = value;
    } else if (key == "Subject") {
      expected.subject = Unescape(value);
    } else if (key == "Sender") {
      // The separator is three characters long: in "Jo | x@y" it is found at 2 and the address
      // starts at 5.
      const std::size_t bar = value.find(" | ");
      expected.senderName = Unescape(value.substr(0, bar));
      expected.senderAddress = Unescape(value.substr(bar + 3));
    } else if (key == "Encoding") {
      expected.encoding = value;
    } else if (key == "CharSet") {
      expected.charSet = value;
    } else if (key == "ContentType") {
      expected.contentType = value;
    } else if (key == "Body") {
      expected.body.push_back(Unescape(value));
    } else if (key == "Attachment") {
      ExpectedAttachment att;
      // For "a.gif | image/gif | 1" the separators are at 5 and 17, so the type is 17 - 5 - 3 = 9
      // characters from position 8 and the number starts at 20.
      const std::size_t first = value.find(" | ");
      const std::size_t second = value.find(" | ", first + 3);
      att.name = value.substr(0, first);
      att.type = value.substr(first + 3, second - first - 3);
      att.encoding = std::stoi(value.substr(second + 3));
      expected.attachments.push_back(att);
    } else if (key == "Data") {
      if (expected.attachments.empty()) throw std::runtime_error("Data before Attachment");
      if (value == "@article") {
        expected.attachments.back().wholeArticle = true;
      } else {
        // Several Data lines are joined with nothing between them, so line breaks in the data must
        // be written as escapes.
        expected.attachments.back().data += Unescape(value);
      }
    } else {
      // A misspelt key fails the test instead of silently dropping a check.
      throw std::runtime_error("unknown key " + key);
    }
  }
  return expected;
}

}  // namespace nx::test
