#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "ConnTestSupport.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::ConnSession;
using test::FakeServer;
using Lines = std::vector<std::string>;

// The lines the client sent between POST and the end of its data block.
Lines PostedBlock(FakeServer& server) {
  const Lines received = server.Received();
  const auto post = std::find(received.begin(), received.end(), "POST");
  // Gives an empty block when no POST arrived, so callers assert on the block before indexing into
  // it. Only the first POST is looked at, and the lines are as sent, with leading dots still
  // doubled.
  if (post == received.end()) return {};
  const auto end = std::find(post + 1, received.end(), ".");
  return Lines(post + 1, end);
}

// Returns lines.size() when the line is absent. Callers rely on this: comparing with size() tests
// for presence, and an index below size() proves the line was found.
std::size_t IndexOf(const Lines& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The body: the lines after the first empty one.
Lines BodyOf(const Lines& block) {
  // Later empty lines belong to the body and are kept. A block without an empty line has no body.
  const auto blank = std::find(block.begin(), block.end(), "");
  return blank == block.end() ? Lines{} : Lines(blank + 1, block.end());
}

// Fills in the sender address, groups and subject, which PostArticle refuses to go without. Tests
// then change or add single fields.
void Compose(TConn& conn) {
  conn.SetFromName("Ann Example");
  conn.SetFromAddress("ann@example.com");
  conn.SetGroups("test.one");
  conn.SetSubject("Composed");
}

// Greets, takes POST and the data block and accepts it.
FakeServer& Accepting(ConnSession& s) {
  return s.Greeted().Expect("POST").Reply("340 send it").ExpectDataBlock().Reply("240 article posted");
}

TEST(ConnPosting, PostsHeadersInOrderAndTheWrappedBody) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetReplyTo("replies@example.com");
  s.conn->SetOrganization("Example Org");
  s.conn->SetReferences("<older@example.com>");
  s.conn->SetDateTime("not posted");
  ASSERT_TRUE(s.conn->AddExtraHeader("X-Extra: first"));
  s.conn->SetWordWrap(true);
  s.conn->SetWordWrapLen(10);
  s.conn->SetBodyText("abcde fghij klmno\r\n.starts with dot\r\n\r\nend");
  ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
  EXPECT_TRUE(s.End().empty());

  const Lines block = PostedBlock(s.server);
  ASSERT_FALSE(block.empty());
  // rfind with position 0 can match only at the start of the string, so this is a prefix test.
  EXPECT_EQ(block[0].rfind("From: ", 0), 0u) << block[0];
  EXPECT_NE(block[0].find("ann@example.com"), std::string::npos);
  EXPECT_EQ(block[1], "Newsgroups: test.one");
  const std::size_t extra = IndexOf(block, "X-Extra: first");
  const std::size_t replyTo = IndexOf(block, "Reply-To: replies@example.com");
  const std::size_t organization = IndexOf(block, "Organization: Example Org");
  const std::size_t references = IndexOf(block, "References: <older@example.com>");
  const std::size_t newsreader = IndexOf(block, "X-Newsreader: Newsvane 1.50");
  const std::size_t subject = IndexOf(block, "Subject: Composed");
  EXPECT_LT(extra, replyTo);
  EXPECT_LT(replyTo, organization);
  EXPECT_LT(organization, references);
  EXPECT_LT(references, newsreader);
  EXPECT_LT(newsreader, subject);
  // Closes the chain of comparisons above: an absent header would have index block.size(), so this
  // last bound proves that every header in the chain is present as well as in order.
  EXPECT_LT(subject, block.size());
  // An index equal to the size means absent: the value given to SetDateTime is not sent as a Date
  // header.
  EXPECT_EQ(IndexOf(block, "Date: not posted"), block.size());
  // At width 10, "abcde fghij" has 11 characters and breaks at the space. ".starts with" has 12,
  // so ".starts" stands alone and goes out with its dot doubled, while "with dot" fits. The empty
  // line survives as the body's own.
  EXPECT_EQ(BodyOf(block), (Lines{"abcde", "fghij", "klmno", "..starts", "with dot", "", "end"}));
}

TEST(ConnPosting, WithoutWrapLongLinesGoUnchangedAndTheComposedLinesStay) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  const std::string longLine = "word " + std::string(120, 'x') + " more words here";
  s.conn->SetBodyText(longLine);
  // A width alone changes nothing: wrapping was not switched on, so the line of 5 + 120 + 16 = 141
  // characters goes out in one piece.
  s.conn->SetWordWrapLen(10);
  ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
  EXPECT_TRUE(s.End().empty());
  EXPECT_EQ(BodyOf(PostedBlock(s.server)), (Lines{longLine}));
}

TEST(ConnPosting, AnExplicitContentTypeIsUsedOnlyWithoutAttachedFiles) {
  test::TempDir dir;
  const std::string file = dir.Write("note.txt", "attached text\r\n");
  for (const bool attach : {false, true}) {
    ConnSession s;
    Accepting(s).Expect("QUIT").Reply("205 bye");
    s.Start();
    Compose(*s.conn);
    // Given in mixed case but looked for in lower case below, since the type is sent in lower
    // case.
    s.conn->SetContentType("Text/HTML");
    s.conn->SetBodyText("<p>hello</p>");
    if (attach) {
      ASSERT_TRUE(s.conn->AddAttachment(file));
    }
    ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
    EXPECT_TRUE(s.End().empty());
    const Lines block = PostedBlock(s.server);
    const auto html = std::find_if(block.begin(), block.end(), [](const std::string& line) {
      return line.rfind("Content-Type: text/html", 0) == 0;
    });
    // Without a file the header must be there, with a file it must not; a multipart article needs
    // its own content type.
    EXPECT_EQ(html != block.end(), !attach) << attach;
  }
}

// One refusal by the server. An empty finalReply means the refusal comes at POST, so no data block
// is scripted.
struct RefusalCase {
  const char* name;
  std::string postReply;   // reply to POST
  std::string finalReply;  // reply to the data block, when it is sent
  std::string response;
};

class ConnPostRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConnPostRefused, RecordsTheServersLine) {
  const RefusalCase& c = GetParam();
  ConnSession s;
  FakeServer& script = s.Greeted().Expect("POST").Reply(c.postReply);
  // After a 440 the script goes straight to QUIT, so a client that still sent the text would
  // depart from it.
  if (!c.finalReply.empty()) script.ExpectDataBlock().Reply(c.finalReply);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetBodyText("text");
  EXPECT_FALSE(s.conn->PostArticle());
  EXPECT_EQ(s.conn->Response(), c.response);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnPostRefused,
    ::testing::Values(RefusalCase{"AtPost", "440 posting not allowed", "", "440 posting not allowed"},
                      RefusalCase{"AfterTheText", "340 send it", "441 posting failed", "441 posting failed"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Each case leaves one required field empty and fills the other two, so the message can come from
// one check only.
struct ValidationCase {
  const char* name;
  std::string fromAddress, groups, subject;
  std::string response;
};

class ConnPostValidation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ConnPostValidation, FailsBeforeAnythingIsSent) {
  const ValidationCase& c = GetParam();
  ConnSession s;
  // Nothing is scripted because the checks come before connecting; the test ends by showing that
  // there is no connection and that no line was received.
  s.Start();
  s.conn->SetFromAddress(c.fromAddress);
  s.conn->SetGroups(c.groups);
  s.conn->SetSubject(c.subject);
  EXPECT_FALSE(s.conn->PostArticle());
  EXPECT_EQ(s.conn->Response(), c.response);
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.End().empty());
  EXPECT_TRUE(s.server.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnPostValidation,
    ::testing::Values(ValidationCase{"NoSender", "", "test.one", "s", "The address of sender is required"},
                      ValidationCase{"NoGroups", "a@example.com", "", "s", "Newsgroup header is required"},
                      ValidationCase{"NoSubject", "a@example.com", "test.one", "", "Subject header is required"}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return info.param.name; });

// Missing, a directory, or opening but failing to read: the post fails with
// the file error alone and nothing is attached.
TEST(ConnPosting, AFileThatCannotBeReadFailsThePostBeforeAnythingIsSent) {
  test::TempDir files;
  const std::string folder = (files.Path() / "folder.bin").string();
  std::filesystem::create_directories(folder);
  // On Linux a directory can be opened for reading but the read then fails, and /proc/self/mem
  // opens but fails when read at address 0, which is not mapped. Both get past a check that only
  // tests opening.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/no/such/dir/file.bin", "No such file or directory"},
      {folder, "Is a directory"},
      {"/proc/self/mem", "Input/output error"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    ConnSession s;
    s.Start();
    Compose(*s.conn);
    // Adding takes the path without reading the file; the error appears when PostArticle reads it.
    ASSERT_TRUE(s.conn->AddAttachment(path));
    EXPECT_FALSE(s.conn->PostArticle());
    EXPECT_EQ(s.conn->Response(), "Cannot open file \"" + path + "\". " + reason);
    EXPECT_EQ(s.conn->AttachmentCount(), 0);
    EXPECT_TRUE(s.End().empty());
    EXPECT_TRUE(s.server.Received().empty());
  }
}

TEST(ConnPosting, AnExtraHeaderWithALineBreakIsRefusedBeforeAnythingIsSent) {
  // Covers CR LF, a lone LF and a lone CR. Sent as it stands, the first value would end the data
  // block at its "." line and leave QUIT to be read as a command. AddExtraHeader accepts the text;
  // PostArticle refuses it.
  for (const char* header : {"X-Inject: a\r\n.\r\nQUIT", "X-Inject: a\n.", "X-Inject: a\r."}) {
    ConnSession s;
    s.Start();
    Compose(*s.conn);
    ASSERT_TRUE(s.conn->AddExtraHeader(header));
    EXPECT_FALSE(s.conn->PostArticle());
    EXPECT_EQ(s.conn->Response(), "A header line holds a line break");
    EXPECT_FALSE(s.conn->Connected());
    EXPECT_TRUE(s.End().empty());
    EXPECT_TRUE(s.server.Received().empty());
  }
}

TEST(ConnPosting, BodyTextCannotEndTheDataBlockEarly) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetBodyText("one\r\n.\r\ntwo\n.\nthree\r.\rfour");
  ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
  EXPECT_TRUE(s.End().empty());
  const Lines block = PostedBlock(s.server);
  // The block ended only at the client's own "." line, after the whole body: a
  // "." after CR LF or a lone LF went out doubled, one after a lone CR starts no line.
  EXPECT_NE(IndexOf(block, "X-Newsreader: Newsvane 1.50"), block.size());
  const Lines body = BodyOf(block);
  // The range below takes three elements from begin(), so a shorter body has to stop the test
  // here.
  ASSERT_GE(body.size(), 3u) << ::testing::PrintToString(block);
  // The record is split at CR LF only, so the text from "two" to "four" is one element with its
  // lone LF and CR characters inside.
  EXPECT_EQ(Lines(body.begin(), body.begin() + 3), (Lines{"one", "..", "two\n..\nthree\r.\rfour"}));
}

TEST(ConnPosting, AFailureStaysInResponseAfterALaterSuccess) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetSubject("");
  EXPECT_FALSE(s.conn->PostArticle());
  s.conn->PrepareToPost();
  // Sets the subject again, which the failed attempt had emptied; otherwise the second post would
  // stop at the same check.
  Compose(*s.conn);
  s.conn->SetBodyText("text");
  ASSERT_TRUE(s.conn->PostArticle());
  // Success does not clear Response. A caller must go by the returned bool and read Response only
  // after a false.
  EXPECT_EQ(s.conn->Response(), "Subject header is required");
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnPosting, PostingAgainWithoutPrepareAppendsTheHeaderLinesOnceMore) {
  ConnSession s;
  // Both posts run over one connection: there is one greeting and one QUIT around two POST
  // exchanges.
  Accepting(s).Expect("POST").Reply("340 send it").ExpectDataBlock().Reply("240 article posted")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetBodyText("text");
  ASSERT_TRUE(s.conn->PostArticle());
  ASSERT_TRUE(s.conn->PostArticle());
  EXPECT_TRUE(s.End().empty());
  const Lines received = s.server.Received();
  // The first post sends the line once and the second sends it twice, because the header lines of
  // the first are still held: 1 + 2 = 3. The count runs over the whole record, since PostedBlock
  // would see the first post alone.
  EXPECT_EQ(std::count(received.begin(), received.end(), "X-Newsreader: Newsvane 1.50"), 3);
}

// Unicode text goes out exactly so: 7-bit header lines of encoded words at most 75 characters long,
// folded at 76, and a UTF-8 body; the default mode writes its 8-bit bytes as words of their charset.
TEST(ConnPosting, UnicodeTextGoesOutAsEncodedWordsAndUtf8) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  s.conn->SetUnicodeText(true);
  s.conn->SetFromName("M\u00fcller, J\u00f6rg");
  s.conn->SetFromAddress("j@example.com");
  s.conn->SetGroups("test.one");
  s.conn->SetSubject("Re: \u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c\u8a9e \U0001F600 "
                     "\u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c\u8a9e \U0001F600 end");
  s.conn->SetBodyText("\u041f\u0440\u0438\u0432\u0435\u0442");
  ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
  EXPECT_TRUE(s.End().empty());
  const Lines block = PostedBlock(s.server);
  EXPECT_EQ(block[0], "From:     =?utf-8?Q?M=C3=BCller=2C_J=C3=B6rg?= <j@example.com>");
  // After the plain "Re:" the line folds before a word of full length; each word holds whole characters.
  const std::size_t subject = IndexOf(block, "Subject: Re:");
  ASSERT_LT(subject + 2, block.size()) << testing::PrintToString(block);
  EXPECT_EQ(block[subject + 1], " =?utf-8?B?0J/RgNC40LLQtdGCIOaXpeacrOiqniDwn5iAINCf0YDQuNCy0LXRgiDml6U=?=");
  EXPECT_EQ(block[subject + 2], " =?utf-8?B?5pys6KqeIPCfmIA=?= end");
  const Lines body = BodyOf(block);
  EXPECT_EQ(body, Lines{"=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82"});
  EXPECT_NE(IndexOf(block, "Content-Type: text/plain; charset=\"utf-8\""), block.size());
}

TEST(ConnPosting, TheDefaultModeWritesEightBitHeadersAsWordsOfTheirCharset) {
  ConnSession s;
  Accepting(s).Expect("QUIT").Reply("205 bye");
  s.Start();
  Compose(*s.conn);
  s.conn->SetFromName("Doe, John");
  s.conn->SetSubject("Caf\xE9 5 \x80");
  s.conn->SetCharSet(2);
  s.conn->SetBodyText("5 \x80");
  ASSERT_TRUE(s.conn->PostArticle()) << s.conn->Response();
  EXPECT_TRUE(s.End().empty());
  const Lines block = PostedBlock(s.server);
  EXPECT_EQ(block[0], "From:     \"Doe, John\" <ann@example.com>");
  EXPECT_NE(IndexOf(block, "Subject: =?windows-1252?Q?Caf=E9_5_=80?="), block.size());
  EXPECT_NE(IndexOf(block, "Content-Type: text/plain; charset=\"windows-1252\""), block.size());
}

}  // namespace
}  // namespace nx
