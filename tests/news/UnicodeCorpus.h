#pragma once

// The articles of tests/data/unicode in the charsets and forms of the news
// network: each <case>.txt an article (LF line ends), each <case>.expected
// what a script reads of it in Unicode mode, one "Key: value" a line in UTF-8
// (\r, \n and \\ escaped). Keys: Subject, FromName, FromAddress, BodyText,
// AttFileName N, and any other name is a header field. The news server
// carries the same articles in test.unicode.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace nx::test {

inline std::string UnicodeCorpusDir() { return std::string(NX_TEST_DATA_DIR) + "/unicode"; }

inline std::vector<std::string> UnicodeCases() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(UnicodeCorpusDir())) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadCorpusFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The article as a news server delivers it: CR LF line ends.
inline std::string UnicodeArticle(const std::string& name) {
  std::string text;
  for (const char ch : ReadCorpusFile(UnicodeCorpusDir() + "/" + name + ".txt")) {
    if (ch == '\n') text += '\r';
    text += ch;
  }
  return text;
}

inline std::vector<std::pair<std::string, std::string>> UnicodeExpected(const std::string& name) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream in(ReadCorpusFile(UnicodeCorpusDir() + "/" + name + ".expected"));
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    std::string value;
    for (std::size_t i = colon + 2; i < line.size(); ++i) {
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char next = line[++i];
      value += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    fields.emplace_back(line.substr(0, colon), value);
  }
  return fields;
}

// Body text compared without the line ends the transfer leaves at its end.
inline std::string WithoutFinalLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace nx::test
