#include <gtest/gtest.h>

#include <string>

#include "HeapCounter.h"
#include "core/Stream.h"
#include "codec/UUCode.h"
#include "message/nxmsg.h"

namespace nx {
namespace {

struct LineEndCase {
  const char* name;
  std::string end;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class DecoderMemoryTest : public testing::TestWithParam<LineEndCase> {};

// Thousands of one-byte uuencoded blocks: every block must reserve room for
// its own lines only, whatever ends them, and keep no more than its byte.
TEST_P(DecoderMemoryTest, TinyUUBlocksCostASmallMultipleOfTheArticle) {
  constexpr int Blocks = 4000;
  const std::string& eol = GetParam().end;
  std::string text = "From: a@b" + eol + "Subject: blocks" + eol + eol + "text" + eol;
  for (int i = 0; i < Blocks; ++i) {
    const std::string byte(1, static_cast<char>('A' + i % 26));
    text += "begin 644 f" + eol + EncodeUULine(byte) + eol + "`" + eol + "end" + eol;
  }
  TMemoryStream stream;
  stream.Assign(text);
  TnxArticle article;

  const std::size_t before = test::HeapInUse();
  test::ResetHeapPeak();
  article.LoadFromStream(stream);
  const std::size_t peak = test::HeapPeak() - before;
  const std::size_t held = test::HeapInUse() - before;

  ASSERT_EQ(article.Attachments().Count(), Blocks);
  for (int i : {0, 1, Blocks - 1}) {
    EXPECT_EQ(article.Attachments().Items(i).Data().View(), std::string(1, static_cast<char>('A' + i % 26)));
  }
  // Each attachment item costs a few hundred bytes of its own; what matters
  // is that no block's room grows with the rest of the article.
  EXPECT_LT(peak, 16 * text.size()) << "peak " << peak << " for an article of " << text.size();
  EXPECT_LT(held, 16 * text.size()) << "held " << held << " for an article of " << text.size();
}

INSTANTIATE_TEST_SUITE_P(LineEnds, DecoderMemoryTest,
                         testing::Values(LineEndCase{"CR", "\r"}, LineEndCase{"LF", "\n"},
                                         LineEndCase{"CRLF", "\r\n"}),
                         [](const testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
