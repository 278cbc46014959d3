#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "codec/Base64.h"
#include "codec/Crc32.h"
#include "codec/UUCode.h"
#include "codec/YEnc.h"
#include "core/LineStream.h"
#include "core/Stream.h"
#include "message/nxmsg.h"
#include "message/nxparsDecoder.h"
#include "platform/MemoryPages.h"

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

std::string Base64Lines(const std::string& data) {
  const std::string encoded = EncodeBase64Text(data);
  std::string text;
  for (std::size_t at = 0; at < encoded.size(); at += 76) text += encoded.substr(at, 76) + "\r\n";
  return text;
}

std::string UULines(const std::string& data) {
  std::string text;
  for (std::size_t at = 0; at < data.size(); at += 45) text += EncodeUULine(data.substr(at, 45)) + "\r\n";
  return text;
}

// A uuencoded line that cannot be decoded.
const std::string BrokenUULine = "M" + std::string(60, '\x7f') + "\r\n";

// Whether pages given back read as zeros here; where they may keep their
// bytes, a test cannot see that they were given back.
bool DiscardedPagesReadAsZeros() {
  std::string buffer(4 * MiB, 'x');
  platform::DiscardPages(buffer.data(), buffer.data() + buffer.size());
  return std::count(buffer.begin(), buffer.end(), '\0') > 0;
}

struct Attachment {
  std::string name;
  std::string data;
};

// A large article as the decoder takes it and what it must give: either the
// body and the attachments, or a failure that stores the whole text.
struct GivenBackCase {
  const char* name = "";
  std::string text;
  bool fails = false;
  std::vector<std::string> body;
  std::vector<Attachment> attachments;
};

const std::string MultipartHead =
    "From: a@b\r\nSubject: parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "A preamble.\r\n--b1\r\nContent-Type: text/plain\r\n\r\n";

GivenBackCase MultipartOneFile(bool broken) {
  const std::vector<std::string> lines = TextLines(MiB, 0);
  const std::string data = RandomBytes(15 * MiB);
  GivenBackCase c;
  c.name = broken ? "MultipartFileWithABrokenLine" : "MultipartTextAndOneFile";
  c.text = MultipartHead + Joined(lines) +
           "--b1\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(data) + (broken ? "QUJD\x01\r\n" : "") + "--b1--\r\n";
  c.fails = broken;
  c.body = lines;
  c.attachments = {{"one.bin", data}};
  return c;
}

GivenBackCase MultipartManyParts() {
  const std::vector<std::string> lines = TextLines(6 * MiB, 0);
  const std::vector<std::string> raw = TextLines(5 * MiB, 500000);
  std::string rawData = Joined(raw);
  rawData.resize(rawData.size() - 2);
  std::string qp;
  std::string qpData;
  for (int i = 0; i < 20000; ++i) {
    qp += "Zeile " + std::to_string(i) + " a=3Db =C3=A4 and a soft=\r\n break\r\n";
    qpData += "Zeile " + std::to_string(i) + " a=b \xC3\xA4 and a soft break\r\n";
  }
  qpData.resize(qpData.size() - 2);
  const std::string one = RandomBytes(9 * MiB);
  const std::string two = RandomBytes(6 * MiB);
  const std::string three = RandomBytes(3 * MiB);
  GivenBackCase c;
  c.name = "MultipartManyParts";
  c.text = MultipartHead + Joined(lines) +
           "--b1\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(one) +
           "--b1\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           qp + "--b1\r\nContent-Type: text/plain; name=\"raw.txt\"\r\n\r\n" + Joined(raw) +
           "--b1\r\nContent-Type: application/octet-stream\r\n\r\n" + YEncBlock(two) +
           "--b1\r\nContent-Type: application/octet-stream; name=\"three.bin\"\r\n"
           "Content-Transfer-Encoding: x-uuencode\r\n\r\nbegin 644 three.bin\r\n" +
           UULines(three) + "`\r\nend\r\n--b1--\r\nAn epilogue.\r\n";
  c.body = lines;
  c.attachments = {
      {"one.bin", one}, {"notes.txt", qpData}, {"raw.txt", rawData}, {"big.bin", two}, {"three.bin", three}};
  return c;
}

// The first part an alternative of its own: the body is its text, its other
// alternatives and the outer parts the attachments.
GivenBackCase MultipartNestedAlternative() {
  const std::string html = "<p>" + std::string(5000, 'h') + "</p>\r\n<p>the end</p>";
  const std::string data = RandomBytes(9 * MiB);
  GivenBackCase c;
  c.name = "MultipartNestedAlternative";
  c.body = TextLines(6 * MiB, 0);
  c.text = "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: multipart/alternative; boundary=\"b2\"\r\n\r\n"
           "--b2\r\nContent-Type: text/plain\r\n\r\n" +
           Joined(c.body) + "--b2\r\nContent-Type: text/html\r\n\r\n" + html +
           "\r\n--b2--\r\n\r\n--b1\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(data) + "--b1--\r\n";
  c.attachments = {{"_alt.0", html}, {"one.bin", data}};
  return c;
}

// A multipart body whose first part never ends.
GivenBackCase MultipartWithoutDelimiter() {
  GivenBackCase c;
  c.name = "MultipartWithoutDelimiter";
  c.body = TextLines(12 * MiB, 0);
  c.text = MultipartHead + Joined(c.body);
  c.fails = true;
  return c;
}

GivenBackCase UUBlocks(const char* name, const std::string& headers, bool broken) {
  const std::vector<std::string> lines = TextLines(5 * MiB, 0);
  const std::string a = RandomBytes(9 * MiB);
  const std::string b = RandomBytes(100000);
  GivenBackCase c;
  c.name = name;
  c.text = headers + "\r\n" + Joined(lines) + "begin 644 a.bin\r\n" + UULines(a) + "`\r\nend\r\n" +
           Joined(TextLines(MiB, 900000)) + "begin 644 b.bin\r\n" + UULines(b) +
           (broken ? BrokenUULine : "") + "`\r\nend\r\nA last line\r\n";
  c.fails = broken;
  c.body = lines;
  c.attachments = {{"a.bin", a}, {"b.bin", b}};
  return c;
}

GivenBackCase Base64TextBody() {
  GivenBackCase c;
  c.name = "Base64TextBody";
  c.body = TextLines(12 * MiB, 0);
  c.text = "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(Joined(c.body));
  return c;
}

// Quoted-printable lines of about bytes and the text they decode to, line by line.
std::pair<std::string, std::vector<std::string>> QPLines(std::size_t bytes) {
  std::pair<std::string, std::vector<std::string>> qp;
  for (int i = 0; qp.first.size() < bytes; ++i) {
    qp.first += "Line " + std::to_string(i) + " a=3Db and a soft=\r\n break\r\n";
    qp.second.push_back("Line " + std::to_string(i) + " a=b and a soft break");
  }
  return qp;
}

// A paragraph of soft line breaks that is too large to decode.
std::string TooLargeQPParagraph() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += std::string(70, 'q') + "=\r\n";
  return text + "end\r\n";
}

GivenBackCase QPTextBody() {
  GivenBackCase c;
  c.name = "QuotedPrintableTextBody";
  auto [text, lines] = QPLines(12 * MiB);
  c.body = std::move(lines);
  c.text = "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           text;
  return c;
}

GivenBackCase QPFile(bool broken) {
  GivenBackCase c;
  c.name = broken ? "QuotedPrintableFileTooLarge" : "QuotedPrintableFile";
  auto [text, lines] = QPLines(12 * MiB);
  c.text = "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: application/x-notes; name=\"n.txt\"\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           text + (broken ? TooLargeQPParagraph() : "");
  c.fails = broken;
  c.attachments = {{"n.txt", Joined(lines)}};
  return c;
}

// A shape is built when its test runs, not when the program starts: each
// holds tens of mebibytes, and every test of this program would pay for it.
struct GivenBackShape {
  const char* name;
  GivenBackCase (*make)();
};

void PrintTo(const GivenBackShape& shape, std::ostream* os) { *os << shape.name; }

class DecoderGivenBack : public testing::TestWithParam<GivenBackShape> {};

// A large article whose decoding could fail is read once before it is
// decoded: when nothing fails, the text is given back behind the decoding and
// everything still comes out exactly; a failure stores the whole text (the
// attachments decoded before it stay).
TEST_P(DecoderGivenBack, DecodesExactlyWhileGivingTheTextBackOrStoresTheWholeOriginal) {
  const GivenBackCase c = GetParam().make();
  ASSERT_STREQ(c.name, GetParam().name);
  TLineStream text;
  text.Assign(c.text + ".\r\n");
  TnxArticle article;
  {
    TnxArticleDecoder decoder(text, TnxArticleDecoder::TakeText{});
    decoder.SetMessage(&article);
    decoder.DecodeArticle();
  }
  if (c.fails) {
    // The lines read before the failure, then what it was.
    const std::vector<std::string>& body = article.Body();
    ASSERT_EQ(body.size(), c.body.size() + 3);
    EXPECT_TRUE(std::equal(c.body.begin(), c.body.end(), body.begin()));
    EXPECT_EQ(body[c.body.size()], "The following error has been occured while processing the message:");
    ASSERT_GE(article.Attachments().Count(), 1);
    const TnxAttItem& original = article.Attachments().Items(article.Attachments().Count() - 1);
    EXPECT_EQ(original.FileName(), "original.eml");
    EXPECT_TRUE(original.Data().View() == c.text) << original.Data().View().size() << " bytes stored";
    return;
  }
  EXPECT_TRUE(article.Body() == c.body) << article.Body().size() << " lines";
  ASSERT_EQ(article.Attachments().Count(), static_cast<int>(c.attachments.size()));
  for (std::size_t i = 0; i < c.attachments.size(); ++i) {
    const TnxAttItem& item = article.Attachments().Items(static_cast<int>(i));
    EXPECT_EQ(item.FileName(), c.attachments[i].name);
    EXPECT_TRUE(item.Data().View() == c.attachments[i].data)
        << item.FileName() << ": " << item.Data().View().size() << " bytes against " << c.attachments[i].data.size();
  }
  if (!DiscardedPagesReadAsZeros()) GTEST_SKIP() << "pages given back keep their bytes here";
  const std::string_view left = text.View();
  EXPECT_GT(static_cast<std::size_t>(std::count(left.begin(), left.end(), '\0')), left.size() / 2)
      << "the text was not given back";
}

// A text part's own failure reaches the caller with the part's lines as
// read, however large the article behind it.
TEST(DecoderLargeText, AFailingTextPartOfALargeMultipartReachesTheCallerWithItsLines) {
  const std::string softLine = std::string(70, 'q') + "=";
  std::vector<std::string> lines(400, softLine);
  lines.emplace_back("end");
  TMemoryStream stream;
  stream.Assign("From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                "--b1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
                Joined(lines) +
                "--b1\r\nContent-Type: application/octet-stream; name=\"one.bin\"\r\n"
                "Content-Transfer-Encoding: base64\r\n\r\n" +
                Base64Lines(RandomBytes(12 * MiB)) + "--b1--\r\n.\r\n");
  TnxArticle article;
  try {
    article.LoadFromBlock(stream);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Paragraph is too large");
  }
  EXPECT_TRUE(article.Body() == lines) << article.Body().size() << " lines";
  EXPECT_EQ(article.Attachments().Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DecoderGivenBack,
    testing::Values(
        GivenBackShape{"MultipartTextAndOneFile", [] { return MultipartOneFile(false); }},
        GivenBackShape{"MultipartFileWithABrokenLine", [] { return MultipartOneFile(true); }},
        GivenBackShape{"MultipartManyParts", MultipartManyParts},
        GivenBackShape{"MultipartNestedAlternative", MultipartNestedAlternative},
        GivenBackShape{"MultipartWithoutDelimiter", MultipartWithoutDelimiter},
        GivenBackShape{"PlainUUBlocks",
                       [] { return UUBlocks("PlainUUBlocks", "From: a@b\r\nSubject: files\r\n", false); }},
        GivenBackShape{"PlainUUBlocksTheLastBroken",
                       [] { return UUBlocks("PlainUUBlocksTheLastBroken", "From: a@b\r\nSubject: files\r\n", true); }},
        GivenBackShape{"Base64TextBody", Base64TextBody}, GivenBackShape{"QuotedPrintableTextBody", QPTextBody},
        GivenBackShape{"QuotedPrintableFile", [] { return QPFile(false); }},
        GivenBackShape{"QuotedPrintableFileTooLarge", [] { return QPFile(true); }},
        GivenBackShape{"MimeTextUUBlocks",
                       [] {
                         return UUBlocks("MimeTextUUBlocks",
                                         "From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n", false);
                       }}),
    [](const testing::TestParamInfo<GivenBackShape>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Forms, DecoderLargeText,
                         testing::Values(LargeCase{"Plain", "From: a@b\r\nSubject: big\r\n"},
                                         LargeCase{"WholeBodyOctetStream",
                                                   "From: a@b\r\nMIME-Version: 1.0\r\n"
                                                   "Content-Type: application/octet-stream\r\n"}),
                         [](const testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

// A large quoted-printable text body whose decoding fails reaches the caller
// with its lines as read.
TEST(DecoderLargeText, AFailingQuotedPrintableTextBodyOfManyMebibytesReachesTheCallerWithItsLines) {
  const std::string text = QPLines(12 * MiB).first + TooLargeQPParagraph();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  TMemoryStream stream;
  stream.Assign("From: a@b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
                text + ".\r\n");
  TnxArticle article;
  try {
    article.LoadFromBlock(stream);
    ADD_FAILURE() << "no failure";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Paragraph is too large");
  }
  EXPECT_TRUE(article.Body() == lines) << article.Body().size() << " lines";
}

}  // namespace
}  // namespace nx
