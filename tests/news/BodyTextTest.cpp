/*
 * Checks the two conversions between a body as one text and as a list of lines. AppendBodyText
 * splits at CR LF and adds to the list; JoinBodyText puts CR LF between lines but drops empty ones
 * at the start, so the two are not exact inverses.
 */
#include "news/BodyText.h"

#include <gtest/gtest.h>

#include "news/NNTPAuto.h"

namespace nx {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::vector<std::string> texts;  // assigned one after another
  Lines lines;
};

class BodyTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BodyTextSplit, AppendsOneLinePerCrLfEndedPiece) {
  Lines lines;
  // The list is not cleared between texts, so a second assignment continues after the first.
  for (const std::string& text : GetParam().texts) AppendBodyText(lines, text);
  EXPECT_EQ(lines, GetParam().lines);
}

// Just the full CR LF pair separates lines: "a\r\r\nb" gives "a\r" and "b", the first CR staying
// as content.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTextSplit,
    ::testing::Values(SplitCase{"TwoAssignmentsAppend", {"a\r\nb", "c"}, {"a", "b", "c"}},
                    SplitCase{"OnlyCrLfIsOneEmptyLine", {"\r\n"}, {""}},
                    SplitCase{"EmptyTextAddsNothing", {""}, {}},
                    SplitCase{"FinalCrLfAddsNoEmptyLine", {"x\r\n"}, {"x"}},
                    SplitCase{"LeadingAndDoubleCrLf", {"\r\nx\r\n\r\ny"}, {"", "x", "", "y"}},
                    SplitCase{"LoneCrAndLfStayInTheLine", {"a\rb\nc\r\nd"}, {"a\rb\nc", "d"}},
                    SplitCase{"CrBeforeCrLf", {"a\r\r\nb"}, {"a\r", "b"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

struct JoinCase {
  const char* name;
  Lines lines;
  std::string text;
};

class BodyTextJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(BodyTextJoin, JoinsWithCrLfSkippingLeadingEmptyLines) {
  EXPECT_EQ(JoinBodyText(GetParam().lines), GetParam().text);
}

// Empty lines after the first text line count: "x" and two empty lines give "x\r\n\r\n", one
// separator per gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyTextJoin,
    ::testing::Values(JoinCase{"Empty", {}, ""}, JoinCase{"OneLine", {"x"}, "x"},
                    JoinCase{"LeadingEmptyLinesDropped", {"", "", "x", "", "y"}, "x\r\n\r\ny"},
                    JoinCase{"TrailingEmptyLinesKept", {"x", "", ""}, "x\r\n\r\n"},
                    JoinCase{"OnlyEmptyLines", {"", ""}, ""}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
