#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "codec/Base64.h"
#include "codec/Crc32.h"
#include "codec/UUCode.h"
#include "codec/YEnc.h"
#include "core/Stream.h"
#include "message/nxmsg.h"

namespace nx {
namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;

std::string RandomBytes(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return data;
}

// Lines of text making up about bytes, numbered from first.
std::vector<std::string> TextLines(std::size_t bytes, int first) {
  std::vector<std::string> lines;
  for (std::size_t size = 0; size < bytes; size += lines.back().size() + 2) {
    lines.push_back("line " + std::to_string(first + static_cast<int>(lines.size())) + std::string(60, 'y'));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string YEncBlock(const std::string& data) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(data));
  std::string text = "=ybegin line=128 size=" + std::to_string(data.size()) + " name=big.bin\r\n";
  TYEncEncoder().Encode(data, true, text);
  return text + "=yend size=" + std::to_string(data.size()) + " crc32=" + crc + "\r\n";
}

struct LargeCase {
  const char* name;
  std::string headers;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class DecoderLargeText : public testing::TestWithParam<LargeCase> {};

// The decoder gives the memory of a large text back behind it as it goes;
// every line and byte must still come out as the text holds them.
TEST_P(DecoderLargeText, LinesAndAYEncFileComeOutWholeFromTextOfManyMebibytes) {
  const std::vector<std::string> before = TextLines(9 * MiB, 0);
  const std::vector<std::string> after = TextLines(5 * MiB, 1000000);
  const std::string data = RandomBytes(11 * MiB);
  const std::string text = GetParam().headers + "\r\n" + Joined(before) + YEncBlock(data) + Joined(after) + ".\r\n";
  for (const bool received : {true, false}) {
    TMemoryStream stream;
    stream.Assign(text);
    TnxArticle article;
    if (received) {
      article.LoadFromBlock(stream);
    } else {
      article.LoadFromStream(stream);
    }
    std::vector<std::string> body = before;
    body.insert(body.end(), after.begin(), after.end());
    EXPECT_TRUE(article.Body() == body) << "received " << received << ": " << article.Body().size() << " lines";
    ASSERT_EQ(article.Attachments().Count(), 1);
    EXPECT_TRUE(article.Attachments().Items(0).Data().View() == data);
    EXPECT_EQ(article.Attachments().Items(0).ContentType(), "application/octet-stream");
  }
}

// A text body is forgotten behind its lines alike.
TEST(DecoderLargeText, AMimeTextBodyOfManyMebibytesComesOutWhole) {
  const std::vector<std::string> lines = TextLines(20 * MiB, 0);
  TMemoryStream stream;
  stream.Assign("From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n" + Joined(lines) + ".\r\n");
  TnxArticle article;
  article.LoadFromBlock(stream);
  EXPECT_TRUE(article.Body() == lines) << article.Body().size() << " lines";
  EXPECT_TRUE(stream.View().empty());
}

// A uuencoded block that cannot be decoded stores the whole text as the
// original: nothing before it may have been given back.
TEST(DecoderLargeText, AFailingUUBlockAfterManyMebibytesStoresTheWholeOriginal) {
  const std::string original =
      "From: a@b\r\nSubject: broken\r\n\r\n" + Joined(TextLines(12 * MiB, 0)) + "begin 644 f.bin\r\n" +
      EncodeUULine("abc") + "\r\n" + "M" + std::string(60, '\x7f') + "\r\n`\r\nend\r\n";
  TMemoryStream stream;
  stream.Assign(original + ".\r\n");
  TnxArticle article;
  article.LoadFromBlock(stream);
  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).FileName(), "original.eml");
  EXPECT_TRUE(article.Attachments().Items(0).Data().View() == original);
}

std::string Base64Article(const std::string& data, const std::string& lastLine) {
  const std::string encoded = EncodeBase64Text(data);
  std::string text = "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"f.bin\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n";
  for (std::size_t at = 0; at < encoded.size(); at += 76) text += encoded.substr(at, 76) + "\r\n";
  return text + lastLine;
}

// A large base64 body is given back as it is decoded once every line is
// known to decode; a line that does not keeps the whole text for the original.
TEST(DecoderLargeText, ABase64BodyOfManyMebibytesComesOutWholeAndABrokenOneIsStoredWhole) {
  const std::string data = RandomBytes(15 * MiB);
  {
    TMemoryStream stream;
    stream.Assign(Base64Article(data, ".\r\n"));
    TnxArticle article;
    article.LoadFromBlock(stream);
    ASSERT_EQ(article.Attachments().Count(), 1);
    EXPECT_TRUE(article.Attachments().Items(0).Data().View() == data);
  }
  const std::string broken = Base64Article(data, "QUJD\x01\r\n");
  TMemoryStream stream;
  stream.Assign(broken + ".\r\n");
  TnxArticle article;
  article.LoadFromBlock(stream);
  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).FileName(), "original.eml");
  EXPECT_TRUE(article.Attachments().Items(0).Data().View() == broken);
}

INSTANTIATE_TEST_SUITE_P(Forms, DecoderLargeText,
                         testing::Values(LargeCase{"Plain", "From: a@b\r\nSubject: big\r\n"},
                                         LargeCase{"WholeBodyOctetStream",
                                                   "From: a@b\r\nMIME-Version: 1.0\r\n"
                                                   "Content-Type: application/octet-stream\r\n"}),
                         [](const testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
