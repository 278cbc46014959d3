// Articles written by SaveToStream and read back by LoadFromStream: what
// comes back, and where reading and writing knowingly differ.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "message/nxmsg.h"

namespace nx {
namespace {

using Lines = std::vector<std::string>;

std::string Bytes(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return data;
}

void Attach(TnxArticle& article, const std::string& name, std::string data) {
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName(name);
  item->Data().Assign(std::move(data));
  article.Attachments().Add(std::move(item));
}

std::unique_ptr<TnxArticle> NewArticle() {
  auto article = std::make_unique<TnxArticle>();
  article->Sender().SetName("Jo");
  article->Sender().SetAddress("jo@example.org");
  article->SetNewsGroups("test.roundtrip");
  article->SetSubject("round trip");
  return article;
}

// Encodes, adds the transfer's terminating line as a server delivers it, and decodes.
std::unique_ptr<TnxArticle> RoundTrip(TnxArticle& article) {
  TMemoryStream text;
  article.SaveToStream(text);
  text.Seek(0, SeekOrigin::End);
  text.WriteString(".\r\n");
  auto decoded = std::make_unique<TnxArticle>();
  decoded->Clear();
  decoded->LoadFromStream(text);
  EXPECT_EQ(decoded->Subject(), "round trip");
  EXPECT_EQ(decoded->Sender().Address(), "jo@example.org");
  EXPECT_EQ(decoded->NewsGroups(), "test.roundtrip");
  return decoded;
}

struct TextCase {
  const char* name;
  Lines body;
  TCharSet charSet;
  std::string customCharSet;
  TCharSet readBack;  // only the transfer encoding tells the character set
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(RoundTripTextTest, BodyComesBack) {
  auto article = NewArticle();
  article->Body() = GetParam().body;
  article->SetCharSet(GetParam().charSet);
  article->SetCustomCharSet(GetParam().customCharSet);
  auto decoded = RoundTrip(*article);
  EXPECT_EQ(decoded->Body(), GetParam().body);
  EXPECT_EQ(decoded->CharSet(), GetParam().readBack);
  EXPECT_EQ(decoded->CustomCharSet(), "");
  EXPECT_EQ(decoded->Encoding(), meMIME);
  EXPECT_EQ(decoded->Attachments().Count(), 0);
}

const TextCase textCases[] = {
    {"seven_bit", {"one", "", "  two", ".", ".leading dot"}, csUSASCII, "", csUSASCII},
    {"long_line_written_quoted_printable", {"short", std::string(300, 'L') + " end", "x = y"}, csUSASCII, "", csISO8859},
    {"latin1", {"Gr\xfc\xdf" "e", "caf\xe9 = 1.0", "\ttab"}, csISO8859, "", csISO8859},
    {"custom_charset_not_read_back", {"\xe2\x82\xac 5"}, csUSASCII, "utf-8", csISO8859},
};

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTextTest, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(RoundTrip, HtmlBodyKeepsItsContentType) {
  auto article = NewArticle();
  article->Body() = {"<p>caf\xe9</p>", "<p>two</p>"};
  article->SetDetermineContentType(false);
  article->SetContentType("text/html");
  const Lines body = article->Body();
  auto decoded = RoundTrip(*article);
  EXPECT_EQ(decoded->Body(), body);
  EXPECT_EQ(decoded->ContentType(), "text/html");
  EXPECT_EQ(decoded->CharSet(), csISO8859);
}

// The line break before each delimiter belongs to the delimiter, so every
// attachment comes back byte for byte; the body keeps the empty line written
// after it.
TEST(RoundTrip, MultipartKeepsEveryAttachmentByteForByte) {
  auto article = NewArticle();
  article->Body() = {"see attached", ".dot"};
  const std::string gif = Bytes(100, 1);
  const std::string empty;
  const std::string exact = Bytes(57 * 3, 2);
  Attach(*article, "a.txt", "line 1\r\nline = 2\r\n");
  Attach(*article, "b.gif", gif);
  Attach(*article, "c.bin", empty);
  Attach(*article, "d.bin", exact);
  Attach(*article, "e.eml", "l1\r\nl2\r\n");
  article->Attachments().Items(4).SetEncoding(0);  // written as "7 bit"
  auto decoded = RoundTrip(*article);

  EXPECT_EQ(decoded->Body(), (Lines{"see attached", ".dot", ""}));
  const auto& items = decoded->Attachments();
  ASSERT_EQ(items.Count(), 5);
  const std::vector<std::string> names = {"a.txt", "b.gif", "c.bin", "d.bin", "e.eml"};
  const std::vector<std::string> data = {"line 1\r\nline = 2\r\n", gif, empty, exact, "l1\r\nl2\r\n"};
  const std::vector<int> encodings = {2, 1, 1, 1, 0};
  for (int i = 0; i < items.Count(); ++i) {
    SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(items.Items(i).FileName(), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(items.Items(i).Data().View(), data[static_cast<std::size_t>(i)]);
    EXPECT_EQ(items.Items(i).Encoding(), encodings[static_cast<std::size_t>(i)]);
  }
}

// A part's content type comes back from its name, not from what was written.
TEST(RoundTrip, PartContentTypeComesFromTheName) {
  auto article = NewArticle();
  article->Body() = {"text"};
  Attach(*article, "pic.gif", Bytes(10, 3));
  article->Attachments().Items(0).SetContentType("image/x-custom");
  auto decoded = RoundTrip(*article);
  ASSERT_EQ(decoded->Attachments().Count(), 1);
  EXPECT_EQ(decoded->Attachments().Items(0).ContentType(), "image/gif");
}

// One attachment and no body is written as the whole body; there the type
// written in the header is the one read back.
TEST(RoundTrip, SinglePartAttachmentKeepsTheHeaderType) {
  auto article = NewArticle();
  Attach(*article, "z.zip", Bytes(1000, 4));
  article->Attachments().Items(0).SetContentType("application/x-custom");
  auto decoded = RoundTrip(*article);
  EXPECT_TRUE(decoded->Body().empty());
  ASSERT_EQ(decoded->Attachments().Count(), 1);
  const TnxAttItem& item = decoded->Attachments().Items(0);
  EXPECT_EQ(item.FileName(), "z.zip");
  EXPECT_EQ(item.ContentType(), "application/x-custom");
  EXPECT_EQ(item.Data().View(), Bytes(1000, 4));
}

// A uuencoded article has no MIME lines: it reads back as plain text with
// blocks named from the begin lines (the name part of the path only).
TEST(RoundTrip, UuencodedArticle) {
  auto article = NewArticle();
  article->SetEncoding(meUU);
  article->Body() = {"files:", ".", "end of text"};
  Attach(*article, "C:\\dir\\first.bin", Bytes(45, 5));
  Attach(*article, "second.bin", Bytes(1000, 6));
  auto decoded = RoundTrip(*article);
  EXPECT_EQ(decoded->Encoding(), meUU);
  // The empty line written before the first block stays in the body.
  EXPECT_EQ(decoded->Body(), (Lines{"files:", ".", "end of text", ""}));
  ASSERT_EQ(decoded->Attachments().Count(), 2);
  EXPECT_EQ(decoded->Attachments().Items(0).FileName(), "first.bin");
  EXPECT_EQ(decoded->Attachments().Items(0).Data().View(), Bytes(45, 5));
  EXPECT_EQ(decoded->Attachments().Items(1).FileName(), "second.bin");
  EXPECT_EQ(decoded->Attachments().Items(1).Data().View(), Bytes(1000, 6));
}

}  // namespace
}  // namespace nx
