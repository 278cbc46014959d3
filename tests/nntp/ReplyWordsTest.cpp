/*
 * Checks picking a word or a number out of a server reply by its position, counted from 0. Words
 * are separated by blanks only, and a position past the end gives an empty word or -1.
 */
#include "nntp/ReplyWords.h"

#include <gtest/gtest.h>

namespace nx {
namespace {

struct WordCase {
  std::string text;
  int n;
  bool firstOnly;
  std::string word;
};

// With firstOnly false the rest of the line is returned, trimmed. A leading blank makes word 0
// empty, so "lead" in " lead word" is word 1.
TEST(ReplyWords, ReplyWordDropsAndKeepsBlankSeparatedWords) {
  const WordCase cases[] = {
      {"211 300 100 400 comp.test", 0, true, "211"},
      {"211 300 100 400 comp.test", 1, true, "300"},
      {"211 300 100 400 comp.test", 4, true, "comp.test"},
      {"211 300 100 400 comp.test", 5, true, ""},
      {"211 300 100 400 comp.test", 2, false, "100 400 comp.test"},
      {"  padded  ", 0, false, "padded"},
      {" lead word", 0, true, ""},
      {" lead word", 1, true, "lead"},
      {"a    b", 1, true, "b"},
      {"tab\tinside word", 0, true, "tab\tinside"},
      {"223 12 <id@host> article", 2, true, "<id@host>"},
      {"", 0, true, ""},
      {"single", 1, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplyWord(c.text, c.n, c.firstOnly), c.word) << c.text << " / " << c.n;
}

// A sign is accepted, so a real -1 could not be told from a failure. A value beyond 32 bits gives
// -1.
TEST(ReplyWords, ReplyNumberIsMinusOneForAnythingButAnInteger) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"211 300 100 400 g", 300}, {"211 x 100", -1},     {"211", -1},         {"211 -5", -5},
      {"211 +7", 7},              {"211 12abc", -1},     {"211 99999999999", -1}, {"211 2147483647", 2147483647},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(ReplyNumber(text, 1), number) << text;
}

}  // namespace
}  // namespace nx
