// How the encoder writes text outside ASCII: encoded words in headers, quoted
// display names, charset labels that name the bytes, Unicode bodies and names.
#include "message/nxparsEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestHelpers.h"
#include "codec/HeaderWords.h"
#include "core/nxutils.h"
#include "message/MimeParameter.h"
#include "platform/Charset.h"

namespace nx {
namespace {

using test::MessageOf;

std::string Encode(TnxArticle& article) {
  TnxArticleEncoder encoder(article);
  TMemoryStream out;
  encoder.SetOutput(&out);
  encoder.EncodeArticle();
  return std::string(out.View());
}

void Basic(TnxArticle& article, TTextForm form = TTextForm::AnsiCodePage) {
  article.SetTextForm(form);
  article.Sender().SetName("Jo", form);
  article.Sender().SetAddress("x@example.org", form);
  article.SetNewsGroups("a.b");
  article.SetSubject("Hi");
  article.Body() = {"one"};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

std::vector<std::string> HeaderLines(const std::string& text) {
  return Lines(text.substr(0, text.find("\r\n\r\n") + 2));
}

// The header block's lines as the decoder reads them, folds joined.
std::string HeaderValue(const std::string& text, const char* name, TTextForm form) {
  return GetHeaderValue(HeaderLines(text), name, form);
}

bool SevenBit(std::string_view text) {
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

TEST(EncoderText, DisplayNamesWithSpecialsAreQuoted) {
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"Doe, John", "From:     \"Doe, John\" <x@example.org>"},
      {"J. Doe", "From:     \"J. Doe\" <x@example.org>"},
      {"Say \"hi\"", "From:     \"Say \\\"hi\\\"\" <x@example.org>"},
      {"Plain Name", "From:     Plain Name <x@example.org>"},
      {"", "From:      <x@example.org>"},
  };
  for (const auto& c : cases) {
    TnxArticle article;
    Basic(article);
    article.Sender().SetName(c.name);
    const std::string text = Encode(article);
    EXPECT_EQ(Lines(text)[0], c.line);
    TnxMailAddress read;
    ParseAddress(HeaderValue(text, "From", TTextForm::AnsiCodePage), read);
    EXPECT_EQ(read.Address(), "x@example.org") << c.name;
  }
}

TEST(EncoderText, EightBitHeaderTextOfTheDefaultIsWrittenAsEncodedWords) {
  TnxArticle article;
  Basic(article);
  article.SetSubject("Caf\xE9 \x80 5");
  article.Sender().SetName("J\xF6rg, M\xFCller");
  article.Headers().push_back("Organization: Gro\xDF GmbH");
  article.SetCharSet(csISO8859);
  const std::string text = Encode(article);
  for (const std::string& line : HeaderLines(text)) EXPECT_TRUE(SevenBit(line)) << line;
  EXPECT_NE(text.find("Subject: =?windows-1252?Q?Caf=E9_=80?= 5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("From:     =?iso-8859-1?Q?J=F6rg=2C_M=FCller?= <x@example.org>\r\n"), std::string::npos);
  EXPECT_NE(text.find("Organization: =?iso-8859-1?Q?Gro=DF?= GmbH\r\n"), std::string::npos);
  // Read back by the default mode, the bytes are as they were.
  EXPECT_EQ(HeaderValue(text, "Subject", TTextForm::AnsiCodePage), "Caf\xE9 \x80 5");
  // A CustomCharSet names the words' charset too.
  TnxArticle koi;
  Basic(koi);
  koi.SetCustomCharSet("koi8-r");
  koi.SetSubject("\xF0\xD2\xC9\xD7\xC5\xD4");
  const std::string koiText = Encode(koi);
  EXPECT_NE(koiText.find("Subject: =?koi8-r?B?8NLJ18XU?=\r\n"), std::string::npos) << koiText;
}

TEST(EncoderText, TheBodyLabelNamesTheCharsetOfItsBytes) {
  const struct {
    std::string line;
    std::string label;
  } cases[] = {{"caf\xE9", "iso-8859-1"}, {"5 \x80", "windows-1252"}, {"plain", "iso-8859-1"}};
  for (const auto& c : cases) {
    TnxArticle article;
    Basic(article);
    article.SetCharSet(csISO8859);
    article.Body() = {c.line};
    const std::string text = Encode(article);
    EXPECT_NE(text.find("Content-Type: text/plain; charset=\"" + c.label + "\"\r\n"), std::string::npos) << text;
  }
  TnxArticle html;
  Basic(html);
  html.SetCharSet(csISO8859);
  html.SetDetermineContentType(false);
  html.SetContentType("text/html");
  html.Body() = {"<p>5 \x80</p>"};
  EXPECT_NE(Encode(html).find("Content-Type: text/html; charset=\"windows-1252\"\r\n"), std::string::npos);
}

// Posts of several scripts in the Unicode form: 7-bit headers, words of at most 75 characters,
// lines of at most 76 around them, and the text read back whole.
TEST(EncoderText, UnicodeHeadersAreEncodedWordsThatReadBackWhole) {
  const std::string texts[] = {
      "Gr\u00fc\u00dfe aus K\u00f6ln \u2013 \u00e0 bient\u00f4t",
      "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
      "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1",
      "\u65e5\u672c\u8a9e\u306e\u4ef6\u540d \u4e2d\u6587\u6807\u9898 \ud55c\uad6d\uc5b4",
      "\U0001F600 \U0001D11E emoji",
  };
  for (const std::string& subject : texts) {
    std::string longSubject;
    while (longSubject.size() < 600) longSubject += subject + " ";
    longSubject = std::string(CutText(longSubject, 255, TTextForm::Utf8));
    while (longSubject.back() == ' ') longSubject.pop_back();
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    article.SetSubject(longSubject);
    article.Sender().SetName(subject + ", Jr.", TTextForm::Utf8);
    article.Headers().push_back("Organization: " + subject);
    const std::string text = Encode(article);
    for (const std::string& line : HeaderLines(text)) {
      EXPECT_TRUE(SevenBit(line)) << line;
      EXPECT_LE(line.size(), 76u) << line;
      for (std::size_t at = line.find("=?"); at != std::string::npos; at = line.find("=?", at + 2)) {
        const std::size_t end = line.find("?=", line.find('?', line.find('?', at + 2) + 1) + 1);
        EXPECT_LE(end + 2 - at, 75u) << line;
        at = end;
      }
    }
    EXPECT_EQ(HeaderValue(text, "Subject", TTextForm::Utf8), longSubject);
    EXPECT_EQ(HeaderValue(text, "Organization", TTextForm::Utf8), subject);
    TnxMailAddress read;
    ParseAddress(HeaderValue(text, "From", TTextForm::Utf8), read, TTextForm::Utf8);
    EXPECT_EQ(read.Name(), subject + ", Jr.");
    EXPECT_EQ(read.Address(), "x@example.org");
  }
}

TEST(EncoderText, UnicodeBodiesAreUtf8OrTheCustomCharset) {
  const std::string russian = "\u041f\u0440\u0438\u0432\u0435\u0442";
  {
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    article.Body() = {russian + " \U0001F600"};
    const std::string text = Encode(article);
    EXPECT_NE(text.find("Content-Type: text/plain; charset=\"utf-8\"\r\n"
                        "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                        "=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82 =F0=9F=98=80\r\n"),
              std::string::npos)
        << text;
  }
  {
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    const std::string text = Encode(article);
    EXPECT_NE(text.find("charset=\"utf-8\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\none\r\n"), std::string::npos);
  }
  {
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    article.SetCustomCharSet("koi8-r");
    article.Body() = {russian};
    const std::string text = Encode(article);
    EXPECT_NE(text.find("charset=\"koi8-r\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                        "=F0=D2=C9=D7=C5=D4\r\n"),
              std::string::npos)
        << text;
  }
  {
    // ISO-2022-JP is 7-bit: written as it is.
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    article.SetCustomCharSet("iso-2022-jp");
    article.Body() = {"\u65e5\u672c\u8a9e"};
    const std::string text = Encode(article);
    EXPECT_NE(text.find("charset=\"iso-2022-jp\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n\x1B$BF|K\\8l\x1B(B\r\n"),
              std::string::npos)
        << text;
  }
}

TEST(EncoderText, TextTheCustomCharsetCannotWriteFailsThePost) {
  const struct {
    std::string charset;
    std::string body;
    std::string error;
  } cases[] = {
      {"koi8-r", "\u041f\u4e2d", "The text cannot be written in koi8-r: it holds U+4E2D"},
      {"iso-8859-1", "\U0001F600", "The text cannot be written in iso-8859-1: it holds U+1F600"},
      {"x-no-such-charset", "a", "Unknown charset: x-no-such-charset"},
  };
  for (const auto& c : cases) {
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    article.SetCustomCharSet(c.charset);
    article.Body() = {c.body};
    EXPECT_EQ(MessageOf<EMessageError>([&] { Encode(article); }), c.error);
  }
}

TEST(EncoderText, UnicodeAttachmentNamesAreRfc2231AndEncodedWords) {
  const std::string names[] = {
      "Caf\u00e9.txt",
      "\u65e5\u672c\u8a9e\u306e\u9577\u3044\u30d5\u30a1\u30a4\u30eb\u540d\u306e\u6587\u66f8\u3067\u3059"
      "\u65e5\u672c\u8a9e\u306e\u9577\u3044.pdf",
      "plain.txt"};
  for (const std::string& name : names) {
    TnxArticle article;
    Basic(article, TTextForm::Utf8);
    auto item = std::make_unique<TnxAttItem>();
    item->SetFileName("/tmp/" + name, TTextForm::Utf8);
    item->Data().Assign(std::string("data"));
    article.Attachments().Add(std::move(item));
    const std::string text = Encode(article);
    for (const std::string& line : Lines(text)) {
      EXPECT_TRUE(SevenBit(line)) << line;
      EXPECT_LE(line.size(), 78u) << line;
    }
    // The part's headers, as the decoder reads them.
    const std::size_t partStart = text.rfind("Content-Type: ", text.find("Content-Disposition: "));
    const std::string block = text.substr(partStart, text.find("\r\n\r\n", partStart) + 2 - partStart);
    const std::vector<std::string> headers = Lines(block);
    EXPECT_EQ(FileNameParameter("filename", GetWholeHeaderValue(headers, "Content-Disposition", TTextForm::Utf8),
                                TTextForm::Utf8),
              name);
    EXPECT_EQ(ParamValue("name", GetWholeHeaderValue(headers, "Content-Type", TTextForm::Utf8)), name);
  }
}

}  // namespace
}  // namespace nx
