#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "socket/DotBlock.h"

namespace nx {
namespace {

// What a block's bytes give: how many belong to the block, and those unstuffed.
struct Framed {
  std::size_t taken = 0;
  bool ended = false;
  std::string unstuffed;
};

Framed Frame(const std::vector<std::string_view>& pieces) {
  TDotBlockEnd end;
  Framed framed;
  for (const std::string_view piece : pieces) {
    const std::size_t taken = end.Scan(piece);
    framed.unstuffed.append(piece.substr(0, taken));
    framed.taken += taken;
  }
  framed.ended = end.Ended();
  framed.unstuffed.resize(UnstuffDotBlock(framed.unstuffed.data(), framed.unstuffed.size()));
  return framed;
}

struct BlockCase {
  const char* name;
  std::string block;  // as sent, its final line included
  std::string stored;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class DotBlockFraming : public testing::TestWithParam<BlockCase> {};

// Whatever follows the block is not taken, whether it comes with the block's
// last bytes or after them.
const std::string Next = "223 0 <next>\r\n.\r\n";

// The block and what follows it, cut at one point, at every point in turn,
// then a byte at a time.
TEST_P(DotBlockFraming, EndsAtTheFinalLineWhereverItIsCut) {
  const std::string bytes = GetParam().block + Next;
  const std::string_view all(bytes);
  std::vector<std::vector<std::string_view>> cuttings;
  for (std::size_t split = 0; split <= all.size(); ++split) cuttings.push_back({all.substr(0, split), all.substr(split)});
  cuttings.emplace_back();
  for (std::size_t i = 0; i < all.size(); ++i) cuttings.back().push_back(all.substr(i, 1));
  for (const std::vector<std::string_view>& pieces : cuttings) {
    const Framed framed = Frame(pieces);
    const std::string how = pieces.size() == 2 ? "split at " + std::to_string(pieces[0].size()) : "a byte at a time";
    EXPECT_TRUE(framed.ended) << how;
    EXPECT_EQ(framed.taken, GetParam().block.size()) << how;
    EXPECT_EQ(framed.unstuffed, GetParam().stored) << how;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotBlockFraming,
    testing::Values(
        BlockCase{"EmptyList", ".\r\n", ".\r\n"},
        BlockCase{"Lines", "a\r\nb\r\n.\r\n", "a\r\nb\r\n.\r\n"},
        BlockCase{"DotStuffed", "..a\r\n...\r\n..\r\nb.\r\n.\r\n", ".a\r\n..\r\n.\r\nb.\r\n.\r\n"},
        BlockCase{"DotDotLineOnly", "..\r\n.\r\n", ".\r\n.\r\n"},
        BlockCase{"DotInsideALine", "a.\r\nb.c\r\n x.\r\n.\r\n", "a.\r\nb.c\r\n x.\r\n.\r\n"},
        BlockCase{"DotLineIsNotTheEnd", "a\r\n.b\r\n..\r\n.\r\n", "a\r\nb\r\n.\r\n.\r\n"},
        BlockCase{"EmptyLines", "\r\n\r\n.\r\n", "\r\n\r\n.\r\n"},
        BlockCase{"BareLineFeedsAreNoFinalLine", "a\n.\nb\r\n.\r\n", "a\n\nb\r\n.\r\n"},
        BlockCase{"BinaryBytes", std::string("\0\xff\r\n\r\n.\r\n", 9), std::string("\0\xff\r\n\r\n.\r\n", 9)}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(DotBlockEnd, CrLfSplitAcrossPiecesIsNoEndUntilTheDotLineIsWhole) {
  TDotBlockEnd end;
  for (const std::string_view piece : {"x\r", "\n", ".", "\r"}) {
    EXPECT_EQ(end.Scan(piece), piece.size());
    EXPECT_FALSE(end.Ended());
  }
  EXPECT_EQ(end.Scan("\nrest"), 1u);
  EXPECT_TRUE(end.Ended());
  EXPECT_EQ(end.Scan("more"), 0u);
  EXPECT_EQ(end.Size(), 6u);
}

// LeastContent counts the lines as sent, without any part of a final line
// that may be arriving; once the block ended, without its final line.
TEST(DotBlockEnd, LeastContentLeavesOutAFinalLineThatMayBeArriving) {
  struct Case {
    std::vector<std::string_view> pieces;
    std::uint64_t least;
  };
  const Case cases[] = {
      {{}, 0},
      {{"a"}, 0},
      {{"ab"}, 0},
      {{"abc\r\n"}, 3},
      {{"abc\r\n."}, 4},
      {{"abc\r\n.\r"}, 5},
      {{"abc\r\n.\r\n"}, 5},
      {{".\r\n"}, 0},
      {{"..a\r\n", ".\r\n"}, 5},
  };
  for (const Case& c : cases) {
    TDotBlockEnd end;
    for (const std::string_view piece : c.pieces) end.Scan(piece);
    EXPECT_EQ(end.LeastContent(), c.least) << testing::PrintToString(c.pieces);
  }
}

std::string StuffedWhole(std::string_view text) {
  std::string out;
  TDotStuffer().Stuff(text, out);
  return out;
}

TEST(DotStuffer, DoublesTheDotsThatStartALine) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {".", ".."},
      {".a\r\nb\r\n.\r\n..\r\n", "..a\r\nb\r\n..\r\n...\r\n"},
      {"a.b\r\n x.\r\n", "a.b\r\n x.\r\n"},
      {"a\n.b", "a\n..b"},
      {"a\r.b", "a\r.b"},
  };
  for (const auto& [text, stuffed] : cases) EXPECT_EQ(StuffedWhole(text), stuffed) << text;
}

// A line that starts in one chunk and goes on in the next is stuffed as if
// the text came whole, wherever the chunks are cut.
TEST(DotStuffer, CarriesTheLineStartAcrossChunks) {
  const std::string text = ".a\r\n.\r\nb.\n..\r\n\r\n.";
  for (std::size_t split = 0; split <= text.size(); ++split) {
    TDotStuffer stuffer;
    std::string out;
    stuffer.Stuff(std::string_view(text).substr(0, split), out);
    stuffer.Stuff(std::string_view(text).substr(split), out);
    EXPECT_EQ(out, StuffedWhole(text)) << "split at " << split;
  }
}

}  // namespace
}  // namespace nx
