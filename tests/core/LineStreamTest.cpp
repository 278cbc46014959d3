/*
 * Checks how TLineStream splits its content into lines and what it reports at the end. AllLines
 * reads until Eof and LinesOf wraps it for a plain string, so most tests compare whole lists of
 * lines. The others drive one stream by hand to check the end marker, Reset, and reads mixed with
 * writes and position changes.
 */
#include "core/LineStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nx {
namespace {

std::vector<std::string> AllLines(TLineStream& stream) {
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    stream.ReadLine(line);
    // Eof turns true only with a read that finds no more line, so it is tested after ReadLine and
    // before the line is stored. Stored first, the end marker would join the list as a line.
    if (stream.Eof()) break;
    lines.push_back(line);
  }
  EXPECT_EQ(line, TLineStream::EndMarker);
  return lines;
}

std::vector<std::string> LinesOf(const std::string& content) {
  TLineStream stream;
  stream.Assign(content);
  // Reading has to start at the beginning of the content, wherever Assign leaves the position.
  stream.Reset();
  return AllLines(stream);
}

struct SplitCase {
  const char* name;
  std::string content;
  std::vector<std::string> lines;
};

class LineStreamSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(LineStreamSplit, YieldsTheLinesThenTheEndMarker) {
  EXPECT_EQ(LinesOf(GetParam().content), GetParam().lines);
}

// CR, LF and CR LF each end one line, and CR LF is taken as a pair only in that order. In
// "x\r\r\ny" the first CR ends "x" and the following CR LF ends an empty line. A line end at the
// very end of the content starts no further line, so "d\n" yields just "d".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineStreamSplit,
    testing::Values(
        SplitCase{"LastLineWithoutEnd", "a\r\nb", {"a", "b"}},
        SplitCase{"Empty", "", {}},
        SplitCase{"MixedEnds", "a\nb\rc\r\n\r\nd\n", {"a", "b", "c", "", "d"}},
        SplitCase{"CrCrLfIsTwoLines", "x\r\r\ny", {"x", "", "y"}},
        SplitCase{"LfCrIsTwoEnds", "x\n\ry", {"x", "", "y"}},
        SplitCase{"OnlyLineEnds", "\r\n\n\r", {"", "", ""}},
        SplitCase{"ZeroBytesStayInTheLine", std::string("a\0b\r\nc\0", 7),
                  {std::string("a\0b", 3), std::string("c\0", 2)}},
        SplitCase{"HighBytesStay", "\xff\xfe\r\n\x80", {"\xff\xfe", "\x80"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(LineStream, LinesOfAnyLengthAreDeliveredWhole) {
  const std::string longLine(20000, 'q');
  const std::string huge(3 * 1024 * 1024, 'z');
  EXPECT_EQ(LinesOf(longLine), std::vector<std::string>{longLine});
  EXPECT_EQ(LinesOf("a\r\n" + longLine + "\r\nb"), (std::vector<std::string>{"a", longLine, "b"}));
  EXPECT_EQ(LinesOf(huge + "\n" + longLine), (std::vector<std::string>{huge, longLine}));
}

TEST(LineStream, ManyLinesAcrossLargeContentComeBackExactly) {
  // Lines of varied length and ending, crossing every 16 KiB boundary.
  std::string content;
  std::vector<std::string> expected;
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (int i = 0; i < 5000; ++i) {
    // The lengths run from 0 to 299, so empty lines are among them.
    std::string line(static_cast<std::size_t>((i * 37) % 300), static_cast<char>('a' + i % 26));
    content += line;
    content += ends[i % 3];
    expected.push_back(line);
  }
  EXPECT_EQ(LinesOf(content), expected);
}

TEST(LineStream, CrOnlyLineEndsOverALargeStream) {
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back(std::to_string(i));
    content += expected.back() + "\r";
  }
  // The function adds "end" to expected and returns a copy. The other argument uses content alone,
  // so it does not matter which of the two is evaluated first.
  EXPECT_EQ(LinesOf(content + "end\n"), [&] {
    expected.push_back("end");
    return expected;
  }());
}

TEST(LineStream, EndMarkerRepeatsUntilResetStartsOver) {
  TLineStream stream;
  stream.WriteString("one\r\ntwo\r\n");
  stream.Reset();
  std::string line;
  stream.ReadLine(line);
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(stream.Eof());
  EXPECT_EQ(stream.ReadLineView(), "two");
  // Reading on past the end is allowed: it gives the marker again and leaves Eof true.
  for (int i = 0; i < 3; ++i) {
    stream.ReadLine(line);
    EXPECT_EQ(line, TLineStream::EndMarker);
    EXPECT_TRUE(stream.Eof());
  }
  stream.Reset();
  EXPECT_FALSE(stream.Eof());
  EXPECT_EQ(AllLines(stream), (std::vector<std::string>{"one", "two"}));
}

TEST(LineStream, ReadsFromThePositionAndLeavesItAfterTheLine) {
  TLineStream stream;
  stream.Assign("skip\r\nkeep\r\nlast");
  stream.SetPosition(6);
  EXPECT_EQ(stream.ReadLineView(), "keep");
  // "skip" and "keep" take 6 bytes each with their line ends, so the next line starts at 12. The
  // position must show that even if the stream has read further ahead.
  EXPECT_EQ(stream.Position(), 12);
  stream.Seek(0, SeekOrigin::End);
  // The write lengthens the unfinished last line from "last" to "lasting". The reads below must
  // see the new bytes, not content kept from before the write.
  stream.WriteString("ing\r\nmore");
  stream.SetPosition(12);
  EXPECT_EQ(stream.ReadLineView(), "lasting");
  EXPECT_EQ(stream.ReadLineView(), "more");
}

}  // namespace
}  // namespace nx
