#include "message/nxparsEncoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/TestHelpers.h"

namespace nx {
namespace {

using test::MessageOf;

using Lines = std::vector<std::string>;

// Boundary digits for reproducible output: 0, 1, ... 8, 0, ...
class CountingDigits : public TnxBoundaryDigits {
 public:
  // Stays within 0 to 8, the same range the random digits are held to at the end of these tests.
  // The count starts at 0 in a new object, so a test needs its own instance to get the boundaries
  // stored in its fixture.
  int NextDigit() override { return next_++ % 9; }

 private:
  int next_ = 0;
};

// Opens the file in binary mode so that CR LF pairs and bytes above 0x7F reach the comparison
// unchanged. A missing file records a failure without stopping the test and gives an empty string,
// so the comparison that follows fails as well.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(NX_TEST_DATA_DIR) + "/encoder/" + name + ".txt", std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Takes the raw data, not yet encoded; the encoding number just tells the encoder what to do with
// it later. The article owns the item after the move, so the pointer must not be used past the
// last line.
void AddAttachment(TnxArticle& article, const std::string& name, const std::string& type,
                   int encoding, const std::string& data) {
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName(name);
  item->SetContentType(type);
  item->SetEncoding(encoding);
  item->Data().Assign(data);
  article.Attachments().Add(std::move(item));
}

// The article most cases start from: sender Jo <x>, group a.b, subject Hi.
void Basic(TnxArticle& article) {
  article.Sender().SetName("Jo");
  article.Sender().SetAddress("x");
  article.SetNewsGroups("a.b");
  article.SetSubject("Hi");
}

// One article and its expected result. The fixture name is also the test's name, so it may hold
// letters, digits and underscores but no dots or dashes.
struct LayoutCase {
  const char* fixture;
  // Runs on a newly created article; a case that wants the usual sender, group and subject has to
  // call Basic itself.
  std::function<void(TnxArticle&)> build;
  Lines bodyAfter;  // the article's Body once written
};

// GoogleTest finds this overload by argument type and shows the fixture name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.fixture; }

class EncoderLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The stream starts with old text and its position at 17, so an encoder that began writing at the
// current position would leave 17 stale bytes in front and fail the comparison. The digit source
// is declared before the encoder and so outlives it.
TEST_P(EncoderLayoutTest, WritesTheExpectedText) {
  const LayoutCase& c = GetParam();
  TnxArticle article;
  c.build(article);
  CountingDigits digits;
  TnxArticleEncoder encoder(article, digits);
  TMemoryStream out;
  out.WriteString("stale bytes the encoder must overwrite from position 0");
  out.SetPosition(17);
  encoder.SetOutput(&out);
  encoder.EncodeArticle();
  const std::string expected = ReadFixture(c.fixture);
  EXPECT_EQ(out.View(), expected);
  // Encoding may replace Body with its encoded form, as the html_forced case shows, so the state
  // left behind is part of the contract.
  EXPECT_EQ(article.Body(), c.bodyAfter);
}

// Cases run from plain text through attachments to forced content types. Where the body after
// writing equals the body before, the case also proves that any escaping was done on the way out
// and not stored in the article.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EncoderLayoutTest,
    ::testing::Values(
        LayoutCase{"plain_text",
                   [](TnxArticle& a) {
                     Basic(a);
                     // A line holding a lone dot has a special meaning in NNTP, where it ends the
                     // text, so several cases carry one. Here it must still be a single dot in
                     // Body afterwards.
                     a.Body() = {"one", ".", "two"};
                   },
                   {"one", ".", "two"}},
        LayoutCase{"line_255",
                   [](TnxArticle& a) {
                     Basic(a);
                     // 255 characters is the longest line that does not count as long; the next
                     // case adds one character and crosses the limit.
                     a.Body() = {std::string(255, 'a')};
                   },
                   {std::string(255, 'a')}},
        LayoutCase{"line_256",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.Body() = {std::string(256, 'a'), "x.y"};
                   },
                   {std::string(256, 'a'), "x.y"}},
        LayoutCase{"iso8859",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetCharSet(csISO8859);
                     // The byte E9 is an accented e in ISO 8859-1, and the equals sign is the
                     // escape character of quoted-printable. Both are unchanged in Body
                     // afterwards, unlike in the HTML and RTF cases below.
                     a.Body() = {"caf\xE9 = 1", "."};
                   },
                   {"caf\xE9 = 1", "."}},
        LayoutCase{"custom_charset",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetCharSet(csISO8859);
                     a.SetCustomCharSet("utf-8");
                     // C3 A9 is the same accented e in UTF-8, matching the custom name that is set
                     // on top of csISO8859.
                     a.Body() = {"caf\xC3\xA9"};
                   },
                   {"caf\xC3\xA9"}},
        LayoutCase{"extra_headers",
                   [](TnxArticle& a) {
                     Basic(a);
                     // Mixes fields the encoder writes itself, such as From and Subject, with
                     // foreign ones. Two fields are folded: " t2" continues "To: t" and the tab
                     // line continues X-Long, so a field has to be handled together with its
                     // continuation lines. To appears twice to tell the first occurrence from a
                     // later one.
                     a.Headers() = {"Reply-To: r",  "To: t",        " t2",
                                    "X-Long: first", "\tsecond",     "From: f",
                                    "Subject: s",    "Content-Type: text/html",
                                    "To: second to stays"};
                     a.Body() = {"body"};
                   },
                   {"body"}},
        LayoutCase{"empty_sender", [](TnxArticle&) {}, {}},
        LayoutCase{"mixed_base64",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.Body() = {"Hello"};
                     std::string gif;
                     // Bytes 0 to 99 include NUL, LF and CR, which shows that the data is treated
                     // as binary and not cut or converted at those values.
                     for (int i = 0; i < 100; ++i) gif += static_cast<char>(i);
                     AddAttachment(a, "a.gif", "image/gif", 1, gif);
                   },
                   {"Hello"}},
        LayoutCase{"mixed_iso8859",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetCharSet(csISO8859);
                     a.Body() = {"caf\xE9", "."};
                     // The attached message contains a line with a lone dot of its own, next to
                     // the one in the body.
                     AddAttachment(a, "m.eml", "message/rfc822", 0, "Subject: s\r\n\r\n.\r\n");
                   },
                   {"caf\xE9", "."}},
        LayoutCase{"mixed_sizes",
                   [](TnxArticle& a) {
                     Basic(a);
                     std::string exact;
                     // 57 bytes give exactly 76 base64 characters (57 / 3 * 4), a full MIME line,
                     // so this is the edge where a stray empty line could appear. The values step
                     // by 7 modulo 256 and so pass 0x7F: the last one is 392 - 256 = 136.
                     for (int i = 0; i < 57; ++i) exact += static_cast<char>((i * 7) & 0xFF);
                     AddAttachment(a, "exact.bin", "application/octet-stream", 1, exact);
                     AddAttachment(a, "empty.bin", "application/octet-stream", 1, "");
                     // Has CR LF, a lone CR, a lone LF, an empty line and a last line without an
                     // ending, to cover the ways a text attachment can be split.
                     AddAttachment(a, "lines.txt", "text/plain", 0, "crlf\r\ncr\rlf\n\nlast");
                     AddAttachment(a, "qp.txt", "text/plain", 2, "a=b\r\n\xE9\r\n");
                   },
                   {}},
        LayoutCase{"single_part",
                   [](TnxArticle& a) {
                     Basic(a);
                     // With no body text and one attachment, the attachment can stand as the whole
                     // content. Its name is a Windows path; the next case uses a path with forward
                     // slashes.
                     AddAttachment(a, "C:\\files\\z.zip", "application/zip", 1,
                                   std::string("PK\x03\x04zip", 7));
                   },
                   {}},
        LayoutCase{"single_html_attachment",
                   [](TnxArticle& a) {
                     Basic(a);
                     AddAttachment(a, "/srv/page.htm", "text/html", 2, "<p>x</p>");
                   },
                   {}},
        LayoutCase{"uuencoded",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetEncoding(meUU);
                     a.Body() = {"body one", "."};
                     std::string data;
                     // 45 bytes fill one uuencoded line, whose length character is then M (32 + 45
                     // = 77). The second file, "Cat", has three bytes and covers the short line,
                     // which starts with # (32 + 3 = 35).
                     for (int i = 0; i < 45; ++i) data += static_cast<char>(i);
                     AddAttachment(a, "dir/a.bin", "application/octet-stream", 1, data);
                     AddAttachment(a, "b.bin", "application/octet-stream", 1, "Cat");
                   },
                   {"body one", "."}},
        LayoutCase{"html_forced",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("Text/HTML");
                     // Forced HTML leaves its quoted-printable form in Body: "=" becomes "=3D" and
                     // the lone dot becomes "=2E", so no line consists of just a dot. The type is
                     // given in mixed case, so it has to be matched without regard to case.
                     a.Body() = {"<p>a=b</p>", "."};
                   },
                   {"<p>a=3Db</p>", "=2E"}},
        LayoutCase{"rtf_iso8859",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("text/rtf");
                     a.SetCharSet(csISO8859);
                     a.SetCustomCharSet("not used here");
                     // RTF is rewritten in the same way as HTML: the byte E9 ends up in Body as
                     // the three characters "=E9".
                     a.Body() = {"{\\rtf1 caf\xE9}"};
                   },
                   {"{\\rtf1 caf=E9}"}},
        LayoutCase{"htmbody_file",
                   [](TnxArticle& a) {
                     Basic(a);
                     // No body is set here, yet Body holds the file's lines afterwards, with E9
                     // encoded as "=E9". The attachment thus becomes the body because of its name,
                     // and its final CR LF adds no empty line.
                     AddAttachment(a, "C:\\tmp\\_HTMBODY.HTM", "text/html", 2,
                                   "<html>\r\n<p>caf\xE9</p>\r\n</html>\r\n");
                   },
                   {"<html>", "<p>caf=E9</p>", "</html>"}},
        LayoutCase{"alternative",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("multipart/alternative");
                     a.Body() = {"the plain alternative"};
                     // Unlike the _HTMBODY.HTM file above, these two attachments leave Body as it
                     // was.
                     AddAttachment(a, "_alt.0", "text/plain", 2, "plain\r\n");
                     AddAttachment(a, "_alt.1", "text/html", 2, "<b>rich</b>\r\n");
                   },
                   {"the plain alternative"}},
        // Without attachments the body is the only part, and the multipart is closed.
        LayoutCase{"alternative_body_only",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("multipart/alternative");
                     // A line that starts with a dot but has more text differs from the lone dot
                     // of other cases; it too must stay as it is in Body.
                     a.Body() = {"plain one", ".two"};
                   },
                   {"plain one", ".two"}},
        LayoutCase{"mixed_body_only",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("multipart/mixed");
                     a.Body() = {"plain one", ".two"};
                   },
                   {"plain one", ".two"}},
        LayoutCase{"forced_type_with_attachment",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     a.SetContentType("text/plain");
                     a.Body() = {"kept body"};
                     AddAttachment(a, "z.zip", "application/zip", 1, std::string("PK\x03\x04zip", 7));
                   },
                   {"kept body"}},
        LayoutCase{"forced_multipart_empty",
                   [](TnxArticle& a) {
                     Basic(a);
                     a.SetDetermineContentType(false);
                     // A forced multipart type with neither body nor attachments must still be
                     // written without an error.
                     a.SetContentType("multipart/mixed");
                   },
                   {}}),
    [](const auto& info) { return std::string(info.param.fixture); });

// Goes through the article's own entry point with the position at 2 after "xx". It can share the
// plain_text fixture although no digit source is given, because a message without parts needs no
// boundary.
TEST(ArticleEncoder, SaveToStreamWritesTheWholeArticleFromPositionZero) {
  TnxArticle article;
  Basic(article);
  article.Body() = {"one", ".", "two"};
  TMemoryStream out;
  out.WriteString("xx");
  article.SaveToStream(out);
  EXPECT_EQ(out.View(), ReadFixture("plain_text"));
}

// Saving changes the article: of eight headers, just Organization is left. The second article
// shows that Return-Receipt-To survives when SetRemoveRRHeader is not called.
TEST(ArticleEncoder, StripsTheFieldsItWritesFromTheArticleHeaders) {
  TnxArticle article;
  Basic(article);
  article.SetRemoveRRHeader(true);
  article.Headers() = {"Return-Receipt-To: r", "CC: c", "BCC: b", "X-Priority: 1",
                       "Mime-Version: 1.0",    "X-Encoding: e", "Content-Transfer-Encoding: 8bit",
                       "Organization: o"};
  TMemoryStream out;
  article.SaveToStream(out);
  EXPECT_EQ(article.Headers(), TnxHeaders{"Organization: o"});
  // Also fixes the place of the remaining extra headers, directly before Subject.
  EXPECT_NE(out.View().find("\r\nOrganization: o\r\nSubject: Hi\r\n"), std::string_view::npos);

  TnxArticle keeps;
  Basic(keeps);
  keeps.Headers() = {"Return-Receipt-To: r"};
  // Reuses the stream that already holds the first article; this check looks at the headers left
  // in the article and not at the output.
  keeps.SaveToStream(out);
  EXPECT_EQ(keeps.Headers(), TnxHeaders{"Return-Receipt-To: r"});
}

struct FailureCase {
  const char* label;
  // Runs after Basic, so a case sets just what makes the encoding fail.
  std::function<void(TnxArticle&)> build;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }

class EncoderFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EncoderFailureTest, RaisesWithItsText) {
  const FailureCase& c = GetParam();
  TnxArticle article;
  Basic(article);
  c.build(article);
  TMemoryStream out;
  EXPECT_EQ(MessageOf<Exception>([&] { article.SaveToStream(out); }), c.message);
}

// The line break cases together use CR LF, a lone LF and a lone CR, since each of them could start
// a new header line. The last case is a single line of 24576 characters (24 * 1024), which is
// refused with a text of its own.
INSTANTIATE_TEST_SUITE_P(
    Failures, EncoderFailureTest,
    ::testing::Values(
        // A stored type that names no layout makes an attachment the body.
        FailureCase{"single_part_without_attachment",
                    [](TnxArticle& a) {
                      // The body text does not help here: the encoder looks up attachment 0 in an
                      // empty list, and the list's own range error reaches the caller.
                      a.SetContentType("application/pdf");
                      a.Body() = {"text"};
                    },
                    "List index out of bounds (0)"},
        FailureCase{"line_break_in_subject",
                    [](TnxArticle& a) { a.SetSubject("Hi\r\nApproved: me"); },
                    "A header line holds a line break"},
        FailureCase{"line_break_in_sender",
                    [](TnxArticle& a) { a.Sender().SetName("Jo\nNewsgroups: x"); },
                    "A header line holds a line break"},
        FailureCase{"line_break_in_extra_header",
                    [](TnxArticle& a) { a.Headers() = {"Reply-To: r\rX: y"}; },
                    "A header line holds a line break"},
        FailureCase{"line_break_in_attachment_name",
                    [](TnxArticle& a) {
                      AddAttachment(a, "a\r\nX-Injected 1.gif", "image/gif", 1, "GIF");
                    },
                    "A header line holds a line break"},
        FailureCase{"line_break_in_uuencoded_name",
                    [](TnxArticle& a) {
                      // In uuencoded mode the name goes into a "begin" line instead of a MIME
                      // header, and it has to pass the same check.
                      a.SetEncoding(meUU);
                      AddAttachment(a, "a\nb", "image/gif", 1, "GIF");
                    },
                    "A header line holds a line break"},
        FailureCase{"line_break_in_custom_charset",
                    [](TnxArticle& a) {
                      a.SetCustomCharSet("utf-8\r\nX: y");
                      a.Body() = {"x"};
                    },
                    "A header line holds a line break"},
        FailureCase{"paragraph_too_large",
                    [](TnxArticle& a) { a.Body() = {std::string(24576, 'p')}; },
                    "Paragraph is too large"}),
    [](const auto& info) { return std::string(info.param.label); });

// A message that is not an article.
class PlainMessage : public TnxCustomMessage {
 public:
  // Empty overrides are enough, as the one test using this class expects the encoder's constructor
  // to throw.
  void SaveToStream(TStream&) override {}
  void LoadFromStream(TStream&) override {}
  void ProcessHeaders(const std::vector<std::string>&) override {}
};

// The constructor accepts the base message type, so a wrong kind of message is found at run time
// and not by the compiler.
TEST(ArticleEncoder, RefusesAMessageThatIsNoArticle) {
  PlainMessage message;
  EXPECT_THROW(TnxArticleEncoder encoder(message), EInvalidCast);
}

// The output starts as null and must be set before EncodeArticle; otherwise the call throws
// instead of quietly writing nothing.
TEST(ArticleEncoder, NeedsAnOutputStream) {
  TnxArticle article;
  TnxArticleEncoder encoder(article);
  EXPECT_EQ(encoder.Output(), nullptr);
  EXPECT_THROW(encoder.EncodeArticle(), EStreamError);
}

// The flag is read straight after construction, with no output set and nothing encoded, so Body
// has to be filled before the encoder is created. One long line is enough, whether it comes first
// or last.
TEST(ArticleEncoder, DecidesLongLinesWhenCreated) {
  struct {
    Lines body;
    bool longLines;
  } cases[] = {{{}, false},
               {{std::string(255, 'x')}, false},
               {{"a", std::string(256, 'x')}, true},
               {{std::string(1000, 'x'), "b"}, true}};
  for (const auto& c : cases) {
    TnxArticle article;
    article.Body() = c.body;
    TnxArticleEncoder encoder(article);
    EXPECT_EQ(encoder.HasLongLines(), c.longLines) << c.body.size();
  }
}

// SaveToStream takes no digit source, so this test checks the form of the boundary instead of
// comparing with a fixture.
TEST(ArticleEncoder, RandomBoundariesUseTheDigitsZeroToEight) {
  const std::string typeLine = "\r\nContent-Type: multipart/mixed; boundary=\"";
  const std::string prefix = "----=_NextPart_000_";
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    TnxArticle article;
    Basic(article);
    article.Body() = {"text"};
    AddAttachment(article, "a.gif", "image/gif", 1, "GIF");
    TMemoryStream out;
    article.SaveToStream(out);
    const std::string text(out.View());
    const std::size_t at = text.find(typeLine);
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out the 19 characters of the prefix plus eight digits. The check for the closing quote
    // below then proves that the boundary has exactly that length.
    const std::string boundary = text.substr(at + typeLine.size(), prefix.size() + 8);
    ASSERT_EQ(boundary.substr(0, prefix.size()), prefix);
    for (char digit : boundary.substr(prefix.size())) EXPECT_TRUE(digit >= '0' && digit <= '8') << boundary;
    EXPECT_EQ(text[at + typeLine.size() + boundary.size()], '"');
    // The same boundary, with two dashes on both sides, must close the multipart on a line of its
    // own.
    EXPECT_NE(text.find("\r\n--" + boundary + "--\r\n"), std::string::npos);
    seen.insert(boundary);
  }
  // Nine digits to the power of eight: forty draws all but never repeat.
  EXPECT_GT(seen.size(), 30u);
}

// Each thread draws from its own generator, seeded apart: eight threads
// posting 40,000 articles meet about as many repeated boundaries (of 9^8) as
// one thread does, about 19, where one generator shared without a lock
// repeated hundreds.
TEST(ArticleEncoder, ThreadsDrawBoundariesOfTheirOwn) {
  constexpr int threads = 8;
  constexpr int perThread = 5000;
  std::vector<std::vector<std::string>> drawn(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&drawn, t] {
      TnxBoundaryDigits& digits = DefaultBoundaryDigits();
      for (int i = 0; i < perThread; ++i) {
        std::string boundary;
        for (int d = 0; d < 8; ++d) boundary += static_cast<char>('0' + digits.NextDigit());
        drawn[static_cast<std::size_t>(t)].push_back(boundary);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::set<std::string> distinct;
  for (const auto& boundaries : drawn) distinct.insert(boundaries.begin(), boundaries.end());
  EXPECT_GT(distinct.size(), static_cast<std::size_t>(threads * perThread - 100));
  // No two threads start alike.
  std::set<std::string> firsts;
  for (const auto& boundaries : drawn) firsts.insert(boundaries[0] + boundaries[1]);
  EXPECT_EQ(firsts.size(), static_cast<std::size_t>(threads));
}

}  // namespace
}  // namespace nx
