#include "news/BodyComposer.h"

#include <gtest/gtest.h>

namespace nx {
namespace {

using Lines = std::vector<std::string>;

struct WrapCase {
  const char* name;
  Lines lines;
  bool wrap;
  std::int32_t width;
  Lines body;
};

class ComposeBodyCases : public ::testing::TestWithParam<WrapCase> {};

TEST_P(ComposeBodyCases, GivesThePostedLines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(ComposeBody(c.lines, c.wrap, c.width), c.body);
}

// At width 10 these 25 characters must give pieces of 10, 10 and 5, as there is no space to break
// at.
const std::string kLong(25, 'w');

// "abcde fghij" has 11 characters, so width 10 breaks before "fghij" and drops the space, while
// "ab cd ef" exactly fills width 8. A trailing line end adds no empty line, and without wrapping a
// CR stays inside its line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeBodyCases,
    ::testing::Values(
        WrapCase{"ThreeWordsAtTen", {"abcde fghij klmno"}, true, 10, {"abcde", "fghij", "klmno"}},
        WrapCase{"LongWordCutAtTheWidth", {kLong}, true, 10, {kLong.substr(0, 10), kLong.substr(10, 10), kLong.substr(20)}},
        WrapCase{"ExactlyTheWidthStaysOneLine", {"0123456789"}, true, 10, {"0123456789"}},
        WrapCase{"WordsFillAPiece", {"ab cd ef gh ij"}, true, 8, {"ab cd ef", "gh ij"}},
        WrapCase{"EmptyLineStays", {"", "x"}, true, 10, {"", "x"}},
        WrapCase{"NoWrapLeavesLongLines", {"abcde fghij klmno"}, false, 10, {"abcde fghij klmno"}},
        WrapCase{"WidthZeroWrapsNothing", {"abcde fghij klmno"}, true, 0, {"abcde fghij klmno"}},
        WrapCase{"NegativeWidthWrapsNothing", {"abcde fghij klmno"}, true, -5, {"abcde fghij klmno"}},
        WrapCase{"LoneCrEndsALine", {"abc\rdef"}, true, 10, {"abc", "def"}},
        WrapCase{"LoneLfEndsALine", {"abc\ndef"}, true, 10, {"abc", "def"}},
        WrapCase{"CrLfEndsALineOnce", {"abc\r\ndef"}, true, 10, {"abc", "def"}},
        WrapCase{"LineEndsInARowGiveEmptyLines", {"\r\rabc\n"}, true, 10, {"", "", "abc"}},
        WrapCase{"LineEndsThenWrap", {"abcde fghij\nx"}, true, 5, {"abcde", "fghij", "x"}},
        WrapCase{"LoneCrWithoutWrapStays", {"abc\rdef"}, false, 10, {"abc\rdef"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// Unicode text is cut between characters, never inside one.
TEST(ComposeBody, Utf8CutsFallBetweenCharacters) {
  const std::string japanese = "\u65e5\u672c\u8a9e\u306e\u6587";  // five characters of three bytes
  EXPECT_EQ(ComposeBody({japanese}, true, 7, TTextForm::Utf8),
            (Lines{"\u65e5\u672c", "\u8a9e\u306e", "\u6587"}));
  // A width below one character's size keeps whole characters still.
  EXPECT_EQ(ComposeBody({"\u65e5\u672c"}, true, 2, TTextForm::Utf8), (Lines{"\u65e5", "\u672c"}));
  EXPECT_EQ(ComposeBody({"\U0001F600 ab"}, true, 3, TTextForm::Utf8), (Lines{"\U0001F600", "ab"}));
  // Words still wrap at blanks; the default form cuts bytes as before.
  EXPECT_EQ(ComposeBody({"\u00e9t\u00e9 \u00e9t\u00e9"}, true, 6, TTextForm::Utf8),
            (Lines{"\u00e9t\u00e9", "\u00e9t\u00e9"}));
  EXPECT_EQ(ComposeBody({japanese}, true, 7),
            (Lines{japanese.substr(0, 7), japanese.substr(7, 7), japanese.substr(14)}));
}

}  // namespace
}  // namespace nx
