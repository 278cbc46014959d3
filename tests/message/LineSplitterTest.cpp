/*
 * Checks that text arriving in arbitrary pieces is cut into the same lines as if it came whole.
 * Each table row goes through Append piece by piece and is compared with the result of Finish; one
 * more test feeds the splitter through its stream interface.
 */
#include "message/LineSplitter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Stream.h"

namespace nx {
namespace {

struct SplitCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<std::string> lines;
};

// Failure messages then show the case name instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class LineSplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, SplitsLikeAStringListLoad) {
  TnxLineSplitter splitter;
  for (const auto& piece : GetParam().pieces) splitter.Append(piece);
  EXPECT_EQ(splitter.Finish(), GetParam().lines);
}

// CRLF, CR and LF each end one line, so a CR at a piece's end must be remembered: "a\r" then "\nb"
// is one end, "\n\r" is two. The row with a zero byte gives its length, because a plain literal
// would stop there.
const SplitCase splitCases[] = {
    {"crlf_and_last_line_without_end", {"a\r\nb"}, {"a", "b"}},
    {"crlf_split_between_pieces", {"a\r", "\nb\r\n"}, {"a", "b"}},
    {"cr_alone_at_piece_end", {"a\r", "b"}, {"a", "b"}},
    {"lf_cr_is_two_ends", {"a\n\rb"}, {"a", "", "b"}},
    {"final_end_adds_no_line", {"a\n\n"}, {"a", ""}},
    {"lone_cr", {"\r"}, {""}},
    {"cr_after_crlf_at_end", {"x\r\n\r"}, {"x", ""}},
    {"line_over_many_pieces", {"ab", "cd", "", "e\n"}, {"abcde"}},
    {"nothing", {"", ""}, {}},
    {"zero_bytes_are_data", {std::string("a\0b\n", 4)}, {std::string("a\0b", 3)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineSplitterTest, testing::ValuesIn(splitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(LineSplitterStream, TakesWritesAndRefusesToMove) {
  TnxLineSplitter splitter;
  splitter.WriteString("one\r\ntw");
  splitter.WriteString("o\r\n");
  // Counts all bytes written, line ends included: 7 + 3.
  EXPECT_EQ(splitter.Position(), 10);
  // Text already split cannot be taken back; the refused move leaves the lines intact.
  EXPECT_THROW(splitter.SetPosition(0), EStreamError);
  EXPECT_EQ(splitter.Finish(), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace nx
