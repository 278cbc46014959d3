/*
 * Feeds complete article texts through the decoder and checks what lands in the body, the headers
 * and the attachment list. Most tests build a text, often with MimeArticle, and pass it to Load,
 * which goes through a stream as a real load does. Failures fall into two groups with separate
 * fixtures: errors that reach the caller, and structural errors that are written into the body
 * while the text is stored as "original.eml". The remaining tests cover long lines, whole-body
 * attachments and multipart delimiters.
 */
#include "message/nxparsDecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Stream.h"
#include "message/nxmsg.h"
#include "../support/TestHelpers.h"

namespace nx {
namespace {

using test::MessageOf;

using Lines = std::vector<std::string>;

// These two lines surround the error text in the body and are compared byte for byte, so they must
// be spelled exactly as the decoder writes them.
const std::string FailedIntro = "The following error has been occured while processing the message:";
const std::string FailedOutro = "The original message will be stored as an attachment";
// Four 0xFF bytes as a line of their own. In a body they are ordinary content, but in a header
// block they lead to "Unable to retrieve headers".
const std::string Marker = "\xff\xff\xff\xff";

// Every header line passed in must end with CRLF, since the one added here forms the blank line
// before the body. The body must end with CRLF too, or the final "." would not stand on a line of
// its own.
std::string MimeArticle(const std::string& headers, const std::string& body) {
  return "From: a@b\r\nMIME-Version: 1.0\r\n" + headers + "\r\n" + body + ".\r\n";
}

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The stream is gone when this returns, so whatever the tests read afterwards has to be held by
// the article itself.
void Load(TnxArticle& article, const std::string& text) {
  TMemoryStream stream;
  stream.Assign(text);
  stream.Seek(0, SeekOrigin::End);  // the decoder reads from the start whatever the position
  article.LoadFromStream(stream);
}

// Gives the file names in list order, so one comparison checks count, order and naming together.
std::vector<std::string> Names(const TnxArticle& article) {
  std::vector<std::string> names;
  for (int i = 0; i < article.Attachments().Count(); ++i) names.push_back(article.Attachments().Items(i).FileName());
  return names;
}

struct BodyCase {
  const char* name;
  std::string text;
  Lines body;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class DecoderTextTest : public testing::TestWithParam<BodyCase> {};

// The transfer's terminating line is dropped, a "." line inside is content,
// and every line end form splits lines.
TEST_P(DecoderTextTest, GivesBodyLines) {
  TnxArticle article;
  Load(article, GetParam().text);
  EXPECT_EQ(article.Body(), GetParam().body);
  EXPECT_EQ(article.Attachments().Count(), 0);
}

// Only one closing "." line is dropped: "x", ".", "." gives "x" and ".". A last line without a
// line end still counts, as "x\ry" shows. In the last case the comment after "1.0" keeps the
// article from being treated as MIME, so "QUJD" stays undecoded. The table uses Marker, which must
// stay defined above it, because these objects are initialised in order of definition.
const BodyCase bodyCases[] = {
    {"terminating_line_dropped", "Subject: a\r\n\r\nx\r\n.\r\n", {"x"}},
    {"no_terminating_line", "Subject: a\r\n\r\nx\r\n", {"x"}},
    {"only_the_last_dot_line_dropped", "Subject: a\r\n\r\nx\r\n.\r\n.\r\n", {"x", "."}},
    {"dot_not_at_line_start_kept", "Subject: a\r\n\r\nx.\r\n", {"x."}},
    {"only_the_terminating_line", ".\r\n", {}},
    {"headers_without_body", "Subject: a\r\n.\r\n", {}},
    {"lf_line_ends", "Subject: a\n\nx\ny\n", {"x", "y"}},
    {"cr_line_ends", "Subject: a\r\rx\ry", {"x", "y"}},
    {"marker_bytes_in_body_are_content", "Subject: a\r\n\r\n" + Marker + "\r\nz\r\n.\r\n", {Marker, "z"}},
    {"line_of_20000_bytes_kept_whole", "Subject: a\r\n\r\n" + std::string(20000, 'q') + "\r\nz\r\n.\r\n",
     {std::string(20000, 'q'), "z"}},
    {"version_with_comment_is_plain", "MIME-Version: 1.0 (x)\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n",
     {"QUJD"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecoderTextTest, testing::ValuesIn(bodyCases),
                         [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

// No blank line ends the headers here, and the closing "." must not be taken for a header or a
// body line.
TEST(DecoderHeaders, HeaderBlockReachingTheEndIsNoError) {
  TnxArticle article;
  Load(article, "From: Jo <jo@x>\r\nSubject: only headers\r\n.\r\n");
  EXPECT_EQ(article.Subject(), "only headers");
  EXPECT_EQ(article.Sender().Address(), "jo@x");
  EXPECT_TRUE(article.Body().empty());
}

TEST(DecoderHeaders, MarkerBytesAsHeaderLineReachTheCaller) {
  TnxArticle article;
  try {
    Load(article, "Subject: a\r\n" + Marker + "\r\n\r\nbody\r\n.\r\n");
    FAIL() << "expected an error";
  } catch (const EMessageParserError& e) {
    EXPECT_EQ(e.Message(), "Unable to retrieve headers");
    EXPECT_EQ(e.Number(), 57107);
  }
  // The error comes before anything of the body is stored, so the article has neither text nor
  // attachments.
  EXPECT_TRUE(article.Body().empty());
  EXPECT_EQ(article.Attachments().Count(), 0);
}

// A message of another class cannot take an article's headers.
class OtherMessage : public TnxCustomMessage {
 public:
  void SaveToStream(TStream&) override {}
  void LoadFromStream(TStream&) override {}
  void ProcessHeaders(const std::vector<std::string>&) override {}
};

// Drives the decoder directly, since only then can the message be something other than an article.
// The empty body shows that the class is checked before any body line is added.
TEST(DecoderHeaders, OtherMessageClassIsAnInvalidCast) {
  TMemoryStream stream;
  stream.Assign("Subject: a\r\n\r\nx\r\n.\r\n");
  OtherMessage message;
  TnxArticleDecoder decoder(stream);
  decoder.SetMessage(&message);
  EXPECT_THROW(decoder.DecodeArticle(), EInvalidCast);
  EXPECT_TRUE(message.Body().empty());
}

// Decoding adds to what the message holds; generated names count what is there.
TEST(DecoderHeaders, AddsToWhatTheMessageHolds) {
  TnxArticle article;
  article.Body().push_back("old");
  article.Attachments().Add(std::make_unique<TnxAttItem>());
  // The block's begin line has no file name, so one is generated from the current count: one
  // attachment is already there, which gives "att.1". In "#0V%T" the "#" stands for three data
  // bytes (35 - 32), and the other four characters decode to "Cat".
  Load(article, "Subject: a\r\n\r\nnew\r\nbegin 644 \r\n#0V%T\r\n`\r\nend\r\n.\r\n");
  EXPECT_EQ(article.Body(), (Lines{"old", "new"}));
  EXPECT_EQ(Names(article), (std::vector<std::string>{"", "att.1"}));
  EXPECT_EQ(article.Attachments().Items(1).Data().View(), "Cat");
}

// Apart from the X-Mailer line this is an ordinary multipart article. With that line the body is
// not split and its delimiters stay as text, yet the header list still shows the Content-Type.
TEST(DecoderHeaders, IgnoredContentTypeStaysInTheMessageHeaders) {
  TnxArticle article;
  Load(article, MimeArticle("X-Mailer: V Mailsystem R #0001\r\nContent-Type: multipart/mixed; boundary=b\r\n",
                            "--b\r\n\r\nx\r\n--b--\r\n"));
  EXPECT_EQ(article.Body(), (Lines{"--b", "", "x", "--b--"}));
  EXPECT_EQ(GetHeaderValue(article.Headers(), "Content-Type"), "multipart/mixed; boundary=b");
}

// Errors of a text body's own decoding reach the caller; the body then holds
// the lines as read.
struct CallerErrorCase {
  const char* name;
  std::string text;
  std::string error;
  Lines body;
};

void PrintTo(const CallerErrorCase& c, std::ostream* os) { *os << c.name; }

class DecoderCallerErrorTest : public testing::TestWithParam<CallerErrorCase> {};

TEST_P(DecoderCallerErrorTest, ReachesTheCaller) {
  TnxArticle article;
  EXPECT_EQ(MessageOf<Exception>([&] { Load(article, GetParam().text); }), GetParam().error);
  EXPECT_EQ(article.Body(), GetParam().body);
  EXPECT_EQ(article.Attachments().Count(), 0);
}

// The trailing "=" is a soft line break, which joins the line to the next one. Repeated 400 times
// it builds a single paragraph of more than 28000 characters, which the quoted-printable decoder
// refuses. Defined before the tables that use it, for the same initialisation order.
const std::string softLine = std::string(70, 'a') + "=";

// The lines as they arrive, with each "=" still in place: 400 soft lines and then "end".
Lines RawQPLines() {
  Lines lines(400, softLine);
  lines.push_back("end");
  return lines;
}

// The "*" in "QU*D" is outside the base64 alphabet, and that failure leaves the body empty. The
// quoted-printable cases leave the raw lines in it instead. The first part of a multipart supplies
// the body text, so its error reaches the caller just like that of a plain text body.
const CallerErrorCase callerErrorCases[] = {
    {"base64_text_body", MimeArticle("Content-Transfer-Encoding: base64\r\n", "QUJD\r\nQU*D\r\n"),
     "Invalid Character", {}},
    {"quoted_printable_paragraph_too_large",
     MimeArticle("Content-Transfer-Encoding: quoted-printable\r\n", Repeat(softLine + "\r\n", 400) + "end\r\n"),
     "Paragraph is too large", RawQPLines()},
    {"quoted_printable_first_part_too_large",
     MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n",
                 "--b\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + Repeat(softLine + "\r\n", 400) +
                     "end\r\n--b--\r\n"),
     "Paragraph is too large", RawQPLines()},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecoderCallerErrorTest, testing::ValuesIn(callerErrorCases),
                         [](const testing::TestParamInfo<CallerErrorCase>& info) { return info.param.name; });

// Structural errors of the body keep the article: the error lines go into
// the body and the text becomes "original.eml".
struct StoredErrorCase {
  // bodyBefore and namesBefore hold what was already delivered when the error struck; it has to
  // survive ahead of the error lines and "original.eml".
  const char* name;
  std::string text;
  Lines bodyBefore;
  std::string error;
  std::vector<std::string> namesBefore;
};

void PrintTo(const StoredErrorCase& c, std::ostream* os) { *os << c.name; }

class DecoderStoredErrorTest : public testing::TestWithParam<StoredErrorCase> {};

TEST_P(DecoderStoredErrorTest, StoresTheOriginal) {
  TnxArticle article;
  Load(article, GetParam().text);
  Lines body = GetParam().bodyBefore;
  body.insert(body.end(), {FailedIntro, GetParam().error, FailedOutro});
  EXPECT_EQ(article.Body(), body);
  std::vector<std::string> names = GetParam().namesBefore;
  names.push_back("original.eml");
  ASSERT_EQ(Names(article), names);
  const TnxAttItem& original = article.Attachments().Items(article.Attachments().Count() - 1);
  EXPECT_EQ(original.ContentType(), "message/rfc822");
  EXPECT_EQ(original.Encoding(), 0);
  const std::string& text = GetParam().text;
  // Cuts the closing "." and its CRLF, three bytes, which are not part of the stored original.
  // Every text in the table must therefore end with that line.
  EXPECT_EQ(original.Data().View(), text.substr(0, text.size() - 3));
}

// The same oversized paragraph that reaches the caller as body text is stored here, because it
// belongs to an attachment. In "#0v%t" the lower case letters lie outside the uuencode range,
// which ends at "`". When the second block fails, "a.bin" from the first one stays in the list.
// The nested case fails because the inner delimiter "--i" never appears.
const StoredErrorCase storedErrorCases[] = {
    {"whole_body_bad_base64",
     MimeArticle("Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n", "R0lG\r\nR0l-\r\n"),
     {},
     "Error decoding the attachment",
     {}},
    {"whole_body_quoted_printable_too_large",
     MimeArticle("Content-Type: application/x-y; name=\"q.dat\"\r\nContent-Transfer-Encoding: quoted-printable\r\n",
                 Repeat(softLine + "\r\n", 400) + "end\r\n"),
     {},
     "Error decoding the attachment",
     {}},
    {"uuencoded_block_bad_character", "Subject: a\r\n\r\ntext\r\nbegin 644 a.bin\r\n#0v%t\r\nend\r\n.\r\n",
     {"text"},
     "Error decoding the attachment",
     {}},
    {"second_uuencoded_block_bad_character",
     "Subject: a\r\n\r\ntext\r\nbegin 644 a.bin\r\n#0V%T\r\nend\r\nbegin 644 b.bin\r\n#0v%t\r\nend\r\n.\r\n",
     {"text"},
     "Error decoding the attachment",
     {"a.bin"}},
    {"first_part_runs_to_the_end", MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n", "--b\r\n\r\nx\r\n"),
     {"x"},
     "Cannot find boundary",
     {}},
    {"nested_delimiter_missing",
     MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n",
                 "--b\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\nno inner delimiter\r\n--b--\r\n"),
     {},
     "Cannot find boundary",
     {}},
    {"marker_bytes_in_part_headers",
     MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n", "--b\r\n\r\nx\r\n--b\r\n" + Marker + "\r\n"),
     {"x"},
     "Unable to retrieve headers",
     {}},
    {"bad_x_uuencode_part",
     MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n",
                 "--b\r\n\r\nx\r\n--b\r\nContent-Transfer-Encoding: x-uuencode\r\n\r\nbegin 644 u\r\n#0v%t\r\n--b--\r\n"),
     {"x"},
     "Error decoding the attachment",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecoderStoredErrorTest, testing::ValuesIn(storedErrorCases),
                         [](const testing::TestParamInfo<StoredErrorCase>& info) { return info.param.name; });

// Data lines of any length are decoded whole.
TEST(DecoderLongLines, UnencodedPartLineKeptWhole) {
  // The part before it supplies the body, so this text/plain part becomes an attachment and its
  // line can be compared byte for byte.
  const std::string longLine(1000, 'w');
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n",
                            "--b\r\n\r\nbody\r\n--b\r\nContent-Type: text/plain\r\n\r\n" + longLine + "\r\n--b--\r\n"));
  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), longLine);
}

TEST(DecoderLongLines, Base64LineBeyond255Decoded) {
  // 300 bytes "ABC" repeated: one base64 line of 400 characters.
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n",
                            Repeat("QUJD", 100) + "\r\n"));
  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), Repeat("ABC", 100));
}

// Unlike in a text body, a "." line in the middle ends base64 data: "QUJD" gives "ABC", and "REVG"
// after it is not decoded, though it is valid base64.
TEST(DecoderWholeBody, Base64DataEndsAtADotLine) {
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n",
                            "QUJD\r\n.\r\nREVG\r\n"));
  ASSERT_EQ(article.Attachments().Count(), 1);
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), "ABC");
}

// The boundary contains a blank and is therefore quoted in the header, but its delimiter lines
// carry no quotes. The first part becomes the body and the other two are named "_alt.0" and
// "_alt.1". The part after the closing "--a b--" is ignored even though it starts with a valid
// delimiter.
TEST(DecoderMultipart, AlternativeNamesCountOnAndEpilogueIsNotRead) {
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: multipart/alternative; boundary=\"a b\"\r\n",
                            "--a b\r\n\r\ntext\r\n--a b\r\nContent-Type: text/html\r\n\r\n<p>\r\n--a b\r\n"
                            "Content-Type: text/enriched\r\n\r\n<bold>\r\n--a b--\r\n--a b\r\nnot read\r\n"));
  EXPECT_EQ(article.Body(), (Lines{"text"}));
  EXPECT_EQ(Names(article), (std::vector<std::string>{"_alt.0", "_alt.1"}));
  EXPECT_EQ(article.Attachments().Items(1).ContentType(), "text/enriched");
}

// The first text inside the inner multipart becomes the article's body, just as if it stood at the
// outer level, and its HTML alternative becomes "_alt.0". Reading stops at the outer closing
// delimiter, so the part after it adds nothing.
TEST(DecoderMultipart, NestedAlternativeAsTheOnlyPart) {
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: multipart/mixed; boundary=o\r\n",
                            "--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n\r\ntext\r\n--i\r\n"
                            "Content-Type: text/html\r\n\r\n<p>\r\n--i--\r\n\r\n--o--\r\n--o\r\nnot read\r\n"));
  EXPECT_EQ(article.Body(), (Lines{"text"}));
  EXPECT_EQ(Names(article), (std::vector<std::string>{"_alt.0"}));
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), "<p>");
}

// Only the start of the line is compared, so "--bx" ends the part although the boundary is "b".
// The last part has no delimiter after it and runs to the end, which is accepted for an
// attachment, whereas a first part doing so raises "Cannot find boundary".
TEST(DecoderMultipart, LineStartingWithTheDelimiterEndsAnAttachmentPart) {
  TnxArticle article;
  Load(article, MimeArticle("Content-Type: multipart/mixed; boundary=b\r\n",
                            "--b\r\n\r\ntext\r\n--b\r\n\r\ndata\r\n--bx\r\nContent-Type: text/plain\r\n\r\nmore\r\n"));
  EXPECT_EQ(Names(article), (std::vector<std::string>{"att.0", "att.1"}));
  // The line break before a delimiter is the delimiter's; at the end of data it is the part's.
  EXPECT_EQ(article.Attachments().Items(0).Data().View(), "data");
  EXPECT_EQ(article.Attachments().Items(1).Data().View(), "more\r\n");
}

}  // namespace
}  // namespace nx
