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

TEST(ReplyWords, ReplyCounterRefusesNumbersOutsideThirtyOneBits) {
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"211 300", 300},
      {"211 0", 0},
      {"211 -0", 0},
      {"211 +7", 7},
      {"211 2147483647", 2147483647},
      {"211 2147483648", std::nullopt},
      {"211 9223372036854775808", std::nullopt},
      {"211 -1", std::nullopt},
      {"211 -10", std::nullopt},
      {"211 -99999999999", std::nullopt},
      // Not numbers at all, or no word: -1, as ReplyNumber gives.
      {"211", -1},
      {"211 many", -1},
      {"211 12abc", -1},
      {"211 -", -1},
  };
  for (const auto& [text, counter] : cases) EXPECT_EQ(ReplyCounter(text, 1), counter) << text;
}

}  // namespace
}  // namespace nx
