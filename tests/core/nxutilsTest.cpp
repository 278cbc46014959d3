/*
 * Checks small text helpers: number tests, word search, line wrapping, header parameters and
 * trimming. Each test runs a table of inputs and results through one function, or two that must
 * agree, such as WordStart and WordAt. The tables concentrate on the edges: empty text, missing
 * items, blanks in odd places and bytes outside ASCII.
 */
#include "core/nxutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nx {
namespace {

TEST(IsNumericTest, DigitsAndPointsInAnyArrangement) {
  struct Case {
    std::string text;
    bool numeric;
  };
  // A true result does not mean that the text converts to a number: "." and "1.2.3" pass, while a
  // sign or a blank fails. The zero byte in the last case belongs to the text and makes it fail.
  const std::vector<Case> cases = {
      {"", false},        {"123", true},    {"1.2.3", true}, {".", true},
      {"<a@b.c>", false}, {"-1", false},    {"+1", false},   {"1 2", false},
      {" 12", false},     {"12a", false},   {"0", true},     {std::string("1\0", 2), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(IsNumCharTest, ExactlyPointAndDigits) {
  // Runs through all 256 codes, so characters that are negative as a signed char are covered too.
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    EXPECT_EQ(IsNumChar(c), c == '.' || (c >= '0' && c <= '9')) << code;
  }
}

TEST(TryStrToInt32Test, OnlyAWholeDecimalIntegerIsRead) {
  struct Case {
    const char* text;
    bool read;
    std::int32_t value;
  };
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, and the
  // minus sign is applied only after the literal. One above the highest value is refused, not
  // wrapped around.
  const Case cases[] = {{"0", true, 0},         {"42", true, 42},           {"-7", true, -7},
                        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
                        {"2147483648", false, 99}, {"", false, 99},         {"+5", false, 99},
                        {" 5", false, 99},         {"5 lines", false, 99},  {"12.5", false, 99},
                        {"0x10", false, 99}};
  for (const auto& c : cases) {
    // 99 shows whether a failed call leaves the variable alone, so a caller can set a default
    // beforehand.
    std::int32_t value = 99;
    EXPECT_EQ(TryStrToInt32(c.text, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(WordStartTest, PositionsAndMissingWords) {
  const TSysCharSet blanks{' ', ','};
  struct Case {
    std::int32_t n;
    std::string text;
    std::int32_t start;
    std::string word;
  };
  // Words and positions count from 1, which leaves 0 free to mean that there is no such word; a
  // word number below 1 gives the same answer. A run of delimiters separates just once: in "a,,b
  // c" word 2 is "b" at position 4.
  const std::vector<Case> cases = {
      {1, "alpha beta", 1, "alpha"},
      {2, "alpha beta", 7, "beta"},
      {3, "alpha beta", 0, ""},
      {2, "single", 0, ""},
      {0, "alpha beta", 0, ""},
      {-1, "alpha beta", 0, ""},
      {1, "", 0, ""},
      {1, "  ,, ", 0, ""},
      {1, " ,lead", 3, "lead"},
      {2, "a,,b  c", 4, "b"},
      {3, "a,,b  c", 7, "c"},
      {2, "a,,b  c  ", 4, "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordStart(c.n, c.text, blanks), c.start) << c.n << " in \"" << c.text << '"';
    EXPECT_EQ(WordAt(c.n, c.text, blanks), c.word) << c.n << " in \"" << c.text << '"';
  }
}

TEST(WordAtTest, FirstLineOfTextWithLineBreakDelimiters) {
  // With line breaks as the delimiters, a word is a whole line with its blanks, and word 1 is the
  // first line that is not empty.
  const TSysCharSet lineBreaks{'\r', '\n'};
  EXPECT_EQ(WordAt(1, "first line\r\nsecond", lineBreaks), "first line");
  EXPECT_EQ(WordAt(1, "\r\n\r\nafter blanks\n", lineBreaks), "after blanks");
  EXPECT_EQ(WordAt(1, "\r\n", lineBreaks), "");
}

TEST(WrapLineTest, BreaksBetweenWordsAndCutsLongWords) {
  struct Case {
    std::string text;
    std::uint32_t width;
    std::string head;
    std::string rest;
  };
  // The head has at most width characters, and the blanks at the cut belong to neither side. For
  // "ab  cd efghijk lm" at 10, the first ten characters are "ab  cd efg"; the cut moves back to
  // the blank before "efghijk", which leaves "ab  cd". A word is split only if no blank allows an
  // earlier cut. Leading blanks count as such a place, so the head can be empty.
  const std::vector<Case> cases = {
      // First two words end at positions 3 and 9, then a blank and more words.
      {"abc defgh ijk lmn", 10, "abc defgh", "ijk lmn"},
      {"abcdefghijklmno", 10, "abcdefghij", "klmno"},
      {"short", 10, "short", ""},
      {"exactly10!", 10, "exactly10!", ""},
      {"   abcdefghijklmnop", 10, "", "abcdefghijklmnop"},
      // The blank at the width ends the head; the blank run is dropped.
      {"abcdefghij   klm", 10, "abcdefghij", "klm"},
      {"abc    defghijkl", 5, "abc", "defghijkl"},
      // A word crossing the width moves to the rest; blanks inside head stay.
      {"ab  cd efghijk lm", 10, "ab  cd", "efghijk lm"},
      {"abcde fghij klmno", 10, "abcde", "fghij klmno"},
      // Trailing blanks after the cut leave an empty rest.
      {"abcdefghij     ", 10, "abcdefghij", ""},
      {"a b", 1, "a", "b"},
      {"", 0, "", ""},
      {"text", 0, "", "text"},
  };
  for (const auto& c : cases) {
    const TWrappedLine wrapped = WrapLine(c.text, c.width);
    EXPECT_EQ(wrapped.Head, c.head) << '"' << c.text << "\" width " << c.width;
    EXPECT_EQ(wrapped.Rest, c.rest) << '"' << c.text << "\" width " << c.width;
  }
}

TEST(WrapLineTest, RepeatedWrappingEndsAndKeepsEveryWord) {
  struct Case {
    std::string text;
    std::uint32_t width;
    std::vector<std::string> pieces;
  };
  // The last case starts with an empty piece, since the cut falls on the leading blanks. "lead"
  // and "trail" are longer than 3 and are split into "lea", "d" and "tra", "il".
  const std::vector<Case> cases = {
      {"aaaaa bbbbb ccccc", 10, {"aaaaa", "bbbbb", "ccccc"}},
      {std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
      {"one two three four five six", 9, {"one two", "three", "four five", "six"}},
      {"  lead   trail  ", 3, {"", "lea", "d", "tra", "il"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> pieces;
    std::string rest = c.text;
    do {
      TWrappedLine wrapped = WrapLine(rest, c.width);
      ASSERT_LE(wrapped.Head.size(), c.width);
      // Each round must shorten the rest, or the loop would never end. A width of 0 cannot be used
      // here, because it returns the text unchanged as the rest.
      ASSERT_LT(wrapped.Rest.size(), rest.size()) << "no progress on \"" << rest << '"';
      pieces.push_back(wrapped.Head);
      rest = wrapped.Rest;
    } while (!rest.empty());
    EXPECT_EQ(pieces, c.pieces) << '"' << c.text << '"';
  }
}

TEST(ParamValueTest, QuotedUnquotedAndMissingValues) {
  struct Case {
    std::string name;
    std::string text;
    std::string value;
  };
  // The name is matched without regard to case. An unquoted value runs to the next blank and loses
  // a semicolon at its end: "abc; charset=x" gives "abc", but "abc;charset=x next" keeps the inner
  // semicolon. A quoted value runs to the closing quote, or to the end of the text if there is
  // none, and is trimmed. A missing name and an empty value look alike to the caller.
  const std::vector<Case> cases = {
      {"boundary", "multipart/mixed; boundary=\"----=_NextPart_000\"", "----=_NextPart_000"},
      {"boundary", "multipart/mixed; boundary=abc;charset=x next", "abc;charset=x"},
      {"boundary", "multipart/mixed; boundary=abc; charset=x", "abc"},
      {"Boundary", "multipart/mixed; BOUNDARY=xyz", "xyz"},
      {"name", "application/octet-stream; name=\"my file.zip\"", "my file.zip"},
      {"name", "application/octet-stream; name=\"unterminated value", "unterminated value"},
      // The name is found inside a longer word too.
      {"name", "attachment; filename=\"a.txt\"", "a.txt"},
      {"filename", "attachment; filename=  report.pdf  ", "report.pdf"},
      {"name", "text/plain; charset=us-ascii", ""},
      {"name", "text/plain; name=", ""},
      {"name", "text/plain; name", ""},
      {"name", "text/plain; name=\"\"", ""},
      {"name", "text/plain; name=\" padded \"", "padded"},
      {"name", "text/plain; name=last;", "last"},
      {"", "anything=1", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParamValue(c.name, c.text), c.value) << c.name << " in \"" << c.text << '"';
  }
}

TEST(FirstTokenTest, TextUpToBlankOrSemicolon) {
  struct Case {
    std::string text;
    std::string token;
  };
  // A tab does not end the token, as "a\tb;c" shows. In the case that starts with a tab, the tab
  // is all there is before the first space, and the result is empty. A token of 300 characters
  // comes back whole.
  const std::vector<Case> cases = {
      {"text/plain; charset=us-ascii", "text/plain"},
      {"text/html", "text/html"},
      {"\t multipart/mixed boundary=x", ""},
      {"image/gif;name=a.gif", "image/gif"},
      {"", ""},
      {";", ""},
      {std::string(300, 'a') + ";", std::string(300, 'a')},
      {"a\tb;c", "a\tb"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstToken(c.text), c.token) << '"' << c.text << '"';
}

TEST(TrimQuotesTest, TrimsThenDropsOuterQuotes) {
  struct Case {
    std::string text;
    std::string result;
  };
  // The outer blanks go first, so blanks inside the quotes stay. All quotes at either end are
  // dropped, even when their numbers differ, as with three before "triple" and two after it; a
  // quote inside the text is kept.
  const std::vector<Case> cases = {
      {"  \"John Doe\"  ", "John Doe"},
      {"\"\"\"triple\"\"", "triple"},
      {"\" spaced \"", " spaced "},
      {"in\"side", "in\"side"},
      {"\"", ""},
      {"\t\r\n", ""},
      {"plain", "plain"},
      {std::string("\0x\x20", 3), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimQuotes(c.text), c.result) << '"' << c.text << '"';
}

TEST(TrimTest, DropsCodesUpTo32OnlyAtTheEnds) {
  // The literal is split after \x20 because the "a" would otherwise be read as a hexadecimal
  // digit. The length of 10 includes the closing zero byte, which is trimmed like a blank; 0x7F is
  // not.
  EXPECT_EQ(Trim(std::string("\x01\x1f \x20" "a b\x7f\x20\x00", 10)), "a b\x7f");
  // 0xA0 is negative where char is signed, so the codes must be compared as unsigned or it would
  // be trimmed as well.
  EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");
  EXPECT_EQ(Trim("   "), "");
}

}  // namespace
}  // namespace nx
