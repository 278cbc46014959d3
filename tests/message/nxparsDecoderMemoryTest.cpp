#include <gtest/gtest.h>

#include <string>

#include "HeapCounter.h"
#include "core/Stream.h"
#include "codec/Base64.h"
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

// An article cleared and loaded again, as every fetch does, decodes into the
// room its text and its attachment took the time before.
TEST(DecoderMemory, ALoadAfterClearReusesTheRoomOfTheTextAndTheAttachment) {
  constexpr std::size_t Bytes = 300000;
  const std::string encoded = EncodeBase64Text(std::string(Bytes, 'z'));
  std::string text =
      "From: a@b\r\nSubject: file\r\nMIME-Version: 1.0\r\n"
      "Content-Type: application/octet-stream; name=\"f.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  for (std::size_t at = 0; at < encoded.size(); at += 76) text += encoded.substr(at, 76) + "\r\n";
  TMemoryStream stream;
  stream.Assign(text);
  TnxArticle article;
  article.LoadFromStream(stream);

  article.Clear();
  const std::size_t before = test::HeapInUse();
  test::ResetHeapPeak();
  article.LoadFromStream(stream);
  const std::size_t peak = test::HeapPeak() - before;

  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), std::string(Bytes, 'z'));
  EXPECT_LT(peak, Bytes / 10) << "peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(LineEnds, DecoderMemoryTest,
                         testing::Values(LineEndCase{"CR", "\r"}, LineEndCase{"LF", "\n"},
                                         LineEndCase{"CRLF", "\r\n"}),
                         [](const testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
