/*
 * Checks how TConn fetches articles, pages through headers and reads the group list, against a
 * server that follows a script. A full fetch is a HEAD followed by an ARTICLE, with a STAT first
 * when another number has to be selected; the result is read through the field getters, BodyText
 * and GetHeaderField. Fetches return false and record the error in Response, whereas paging and
 * NewsGroups throw and leave Response alone. The helpers build the exchanges in the order in which
 * the client must send its commands, so a change in that order shows up as a failure in End.
 */
#include <gtest/gtest.h>

#include "ConnTestSupport.h"
#include "TestHelpers.h"
#include "socket/SocketExceptions.h"

namespace nx {
namespace {

using test::ConnSession;
using test::FakeServer;
using test::MessageOf;

// Header lines of the article the fake server hands out (without the block end).
const std::vector<std::string> kHeaders = {
    "From: Ann Example <ann@example.com>",
    "Newsgroups: test.one,test.two",
    "Subject: A fetched article",
    "Date: Tue, 15 Dec 2026 10:00:00 +0000",
    "Message-ID: <fetched@example.com>",
    "Reply-To: replies@example.com",
    "Organization: Example Org",
    "Followup-To: test.two",
    "Expires: Wed, 16 Dec 2026 10:00:00 +0000",
    "Distribution: local",
    "References: <older@example.com>",
    "Content-Type: text/plain; charset=us-ascii",
    "X-Custom: custom value",
    "Lines: 3",
};
// The leading empty string adds a second empty line after the separator that FetchExchange puts
// in. The expected BodyText starts at "first line", so that line is dropped while the inner empty
// one is kept.
const std::vector<std::string> kBody = {"", "first line", "", "third line"};

// Sends lines and the block end.
FakeServer& SendBlock(FakeServer& server, const std::vector<std::string>& lines) {
  // Lines go out as given, without doubling a leading dot, so a line of "." in the list would end
  // the block early.
  for (const std::string& line : lines) server.Reply(line);
  return server.Reply(".");
}

// The HEAD and ARTICLE exchanges for the article; argument follows the command words.
FakeServer& FetchExchange(FakeServer& server, const std::string& argument = "", std::int32_t number = 1) {
  // With no argument the command is a bare "HEAD", without a trailing space, and refers to the
  // article the server has selected.
  const std::string suffix = argument.empty() ? "" : " " + argument;
  server.Expect("HEAD" + suffix).Reply("221 " + std::to_string(number) + " <fetched@example.com> head");
  SendBlock(server, kHeaders);
  server.Expect("ARTICLE" + suffix).Reply("220 " + std::to_string(number) + " <fetched@example.com> article");
  // The headers are sent a second time, as ARTICLE returns them again ahead of the body.
  std::vector<std::string> article = kHeaders;
  article.push_back("");
  article.insert(article.end(), kBody.begin(), kBody.end());
  return SendBlock(server, article);
}

// Expects the result of a successful FetchExchange. The From line is split into name and address.
void ExpectFetchedFields(TConn& conn) {
  EXPECT_EQ(conn.Subject(), "A fetched article");
  EXPECT_EQ(conn.FromName(), "Ann Example");
  EXPECT_EQ(conn.FromAddress(), "ann@example.com");
  EXPECT_EQ(conn.DateTime(), "Tue, 15 Dec 2026 10:00:00 +0000");
  EXPECT_EQ(conn.Groups(), "test.one,test.two");
  EXPECT_EQ(conn.ReplyTo(), "replies@example.com");
  EXPECT_EQ(conn.Organization(), "Example Org");
  EXPECT_EQ(conn.FollowUpTo(), "test.two");
  EXPECT_EQ(conn.ExpirationDate(), "Wed, 16 Dec 2026 10:00:00 +0000");
  EXPECT_EQ(conn.Distribution(), "local");
  EXPECT_EQ(conn.References(), "<older@example.com>");
  EXPECT_EQ(conn.MessageID(), "<fetched@example.com>");
  // Comes from the Lines header and is not counted from the body; the ConnLines cases show values
  // that match no body.
  EXPECT_EQ(conn.Lines(), 3);
  EXPECT_EQ(conn.BodyText(), "first line\r\n\r\nthird line");
  // The lookup takes a name with or without its colon and in either case; a header that is absent
  // reads as empty.
  EXPECT_EQ(conn.GetHeaderField("X-Custom:"), "custom value");
  EXPECT_EQ(conn.GetHeaderField("x-custom"), "custom value");
  EXPECT_EQ(conn.GetHeaderField("X-Missing"), "");
}

TEST(ConnReading, FetchByTheCurrentNumberSendsNoStatAndCopiesTheHeaders) {
  ConnSession s;
  FetchExchange(s.InGroup()).Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  // Selecting the group made 1 the current article, so the script has no STAT and a client that
  // sent one would depart from it.
  ASSERT_TRUE(s.conn->GetArticleByNumber(1)) << s.conn->Response();
  ExpectFetchedFields(*s.conn);
  // The charset parameter is cut off: the header holds "text/plain; charset=us-ascii".
  EXPECT_EQ(s.conn->ContentType(), "text/plain");
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnReading, FetchByAnotherNumberSelectsItFirst) {
  ConnSession s;
  // STAT moves the server to article 7, so the HEAD and ARTICLE after it need no number.
  FetchExchange(s.InGroup().Expect("STAT 7").Reply("223 7 <fetched@example.com> status"), "", 7)
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(7)) << s.conn->Response();
  ExpectFetchedFields(*s.conn);
  EXPECT_TRUE(s.End().empty());
}

// One text for GetArticle and the commands it should lead to. An empty stat means that no STAT is
// sent.
struct GetArticleCase {
  const char* name;
  std::string text;
  std::string stat;      // STAT line expected first, if any
  std::string argument;  // after HEAD and ARTICLE
};

class ConnGetArticle : public ::testing::TestWithParam<GetArticleCase> {};

// "5" is a number, so STAT 5 selects it and bare commands follow. The identifier needs no
// selection and is passed to both HEAD and ARTICLE. Empty text sends the bare commands at once.
TEST_P(ConnGetArticle, TakesDigitsAsANumberAndAnythingElseAsAnIdentifier) {
  const GetArticleCase& c = GetParam();
  ConnSession s;
  FakeServer& script = s.InGroup();
  if (!c.stat.empty()) script.Expect(c.stat).Reply("223 5 <fetched@example.com> status");
  FetchExchange(script, c.argument, 5).Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticle(c.text)) << s.conn->Response();
  ExpectFetchedFields(*s.conn);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnGetArticle,
                         ::testing::Values(GetArticleCase{"Digits", "5", "STAT 5", ""},
                                           GetArticleCase{"Identifier", "<fetched@example.com>", "",
                                                          "<fetched@example.com>"},
                                           GetArticleCase{"EmptyIsTheCurrentArticle", "", "", ""}),
                         [](const ::testing::TestParamInfo<GetArticleCase>& info) { return info.param.name; });

TEST(ConnReading, ANumberWithAPointFailsWithTheConvertersMessageBeforeAnythingIsSent) {
  ConnSession s;
  s.InGroup().Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  // Both begin with a digit and are therefore taken as numbers, not identifiers. The first is no
  // integer, and the second is above 2147483647, the largest 32-bit value.
  for (const char* text : {"12.5", "99999999999"}) {
    EXPECT_FALSE(s.conn->GetArticle(text));
    EXPECT_EQ(s.conn->Response(), std::string("'") + text + "' is not a valid integer value");
  }
  EXPECT_TRUE(s.End().empty());
}

struct LinesCase {
  const char* name;
  std::string header;  // empty: no Lines header
  std::int32_t lines;
};

class ConnLines : public ::testing::TestWithParam<LinesCase> {};

// A missing or unreadable count gives 0, while a negative one is passed on as it is, so callers
// cannot take Lines to be at least 0.
TEST_P(ConnLines, ReadsTheLinesHeaderAsANumberOrZero) {
  std::vector<std::string> headers = {"From: a@example.com", "Newsgroups: test.one", "Subject: s"};
  if (!GetParam().header.empty()) headers.push_back(GetParam().header);
  ConnSession s;
  FakeServer& script = s.InGroup().Expect("HEAD").Reply("221 1 <x@y> head");
  SendBlock(script, headers).Expect("ARTICLE").Reply("220 1 <x@y> article");
  // The vector is extended after the HEAD block has been scripted, so ARTICLE repeats the same
  // headers and adds the separator and one body line.
  headers.insert(headers.end(), {"", "body"});
  SendBlock(script, headers).Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(1)) << s.conn->Response();
  EXPECT_EQ(s.conn->Lines(), GetParam().lines);
  EXPECT_EQ(s.conn->BodyText(), "body");
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnLines,
                         ::testing::Values(LinesCase{"Missing", "", 0}, LinesCase{"NotANumber", "Lines: many", 0},
                                           LinesCase{"Number", "Lines: 42", 42},
                                           LinesCase{"Negative", "Lines: -4", -4}),
                         [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

TEST(ConnReading, ArticleRefusedAfterHeadClearsTheArticleAndKeepsTheFields) {
  ConnSession s;
  FakeServer& script = FetchExchange(s.InGroup());
  script.Expect("STAT 2").Reply("223 2 <gone@example.com> status")
      .Expect("HEAD").Reply("221 2 <gone@example.com> head");
  // HEAD succeeds here, yet this subject must not reach the fields: they change only when the
  // whole fetch succeeds.
  SendBlock(script, {"Subject: about to vanish"})
      .Expect("ARTICLE").Reply("430 no such article")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(1));
  EXPECT_FALSE(s.conn->GetArticleByNumber(2));
  EXPECT_EQ(s.conn->Response(), "430 no such article");
  EXPECT_EQ(s.conn->BodyText(), "");
  EXPECT_EQ(s.conn->GetHeaderField("X-Custom"), "");
  EXPECT_EQ(s.conn->AttachmentCount(), 0);
  // Clearing the article leaves its message identifier.
  EXPECT_EQ(s.conn->MessageID(), "<fetched@example.com>");
  // Still the first article's subject. After a failed fetch the fields describe the earlier
  // article while the body and header lookup are empty, so the returned bool has to be checked
  // first.
  EXPECT_EQ(s.conn->Subject(), "A fetched article");
  EXPECT_EQ(s.conn->Lines(), 3);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnReading, HeadersCopyIntoTheFieldsWhileBodyAndHeaderLookupKeepTheFetchedArticle) {
  ConnSession s;
  FakeServer& script = FetchExchange(s.InGroup());
  script.Expect("HEAD").Reply("221 1 <next@example.com> head");
  // The address comes first and the name stands in parentheses, the other common form of From; the
  // kHeaders article covers the form with angle brackets.
  SendBlock(script, {"From: bob@example.com (Bob Other)", "Subject: Only headers", "Newsgroups: test.two",
                     "Message-ID: <next@example.com>", "Content-Type: Text/HTML; charset=iso-8859-1",
                     "Followup-To: poster", "Lines: 12"})
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(1));
  // Sends HEAD alone for the current article, without STAT or ARTICLE.
  ASSERT_TRUE(s.conn->GetArticleHeaders()) << s.conn->Response();
  EXPECT_EQ(s.conn->Subject(), "Only headers");
  EXPECT_EQ(s.conn->FromName(), "Bob Other");
  EXPECT_EQ(s.conn->FromAddress(), "bob@example.com");
  EXPECT_EQ(s.conn->Groups(), "test.two");
  EXPECT_EQ(s.conn->MessageID(), "<next@example.com>");
  // The parameter is cut off but the letter case is kept as received.
  EXPECT_EQ(s.conn->ContentType(), "Text/HTML");
  EXPECT_EQ(s.conn->FollowUpTo(), "poster");
  EXPECT_EQ(s.conn->Lines(), 12);
  // Headers the record lacks read empty.
  EXPECT_EQ(s.conn->ReplyTo(), "");
  EXPECT_EQ(s.conn->DateTime(), "");
  // The fetched article itself is unchanged.
  EXPECT_EQ(s.conn->BodyText(), "first line\r\n\r\nthird line");
  // GetHeaderField still reads the article from the full fetch, while Subject() already gives the
  // value from the later HEAD.
  EXPECT_EQ(s.conn->GetHeaderField("Subject"), "A fetched article");
  EXPECT_TRUE(s.End().empty());
}

// Scripts the header batches over a group whose articles are first..last.
struct BatchScript {
  FakeServer& server;
  // Puts the number into the subject, so that ExpectRows can tell from a row which article it came
  // from.
  void Head(std::int32_t n) {
    server.Expect("HEAD").Reply("221 " + std::to_string(n) + " <" + std::to_string(n) + "@x> head");
    SendBlock(server, {"Subject: article " + std::to_string(n), "From: a@example.com"});
  }
  // Scripts one step forward: 223 with the next number, or 421 once n is the group's last article.
  void Next(std::int32_t n, std::int32_t last) {
    server.Expect("NEXT");
    if (n < last) {
      server.Reply("223 " + std::to_string(n + 1) + " <x@x> next");
    } else {
      server.Reply("421 no next article");
    }
  }
  // One batch of count from first, after the one that ended at previous (0: none).
  void Batch(std::int32_t previous, std::int32_t from, std::int32_t count, std::int32_t last) {
    if (previous == 0) {
      server.Expect("STAT " + std::to_string(from)).Reply("223 " + std::to_string(from) + " <x@x> status");
    } else {
      // The previous batch had already stepped beyond its last row, so the client goes back to
      // that row with STAT and steps on again. For Batch(10, 11, 10, 25) this is STAT 10, then
      // NEXT answering 11.
      server.Expect("STAT " + std::to_string(previous)).Reply("223 " + std::to_string(previous) + " <x@x> status");
      Next(previous, last);
      // With previous = last = 25 the NEXT gets 421, and the batch ends without a HEAD.
      if (previous == last) return;
    }
    // Stops at count rows or at the end of the group. From 21 with last 25 it covers 21 to 25, and
    // the NEXT after 25 gets 421. A NEXT follows each row, the final one included.
    for (std::int32_t n = from; n < from + count && n <= last; ++n) {
      Head(n);
      Next(n, last);
    }
  }
};

void ExpectRows(const platform::TVariant& page, std::int32_t first, std::int32_t count) {
  // A page has one empty element after its rows, so ten rows make eleven elements with upper bound
  // 10, and an empty page has upper bound 0.
  ASSERT_EQ(page.UpperBound(), count);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto& row = page.AsArray()[static_cast<std::size_t>(i)];
    // A row holds two values: the article number at 0 and the subject at 1.
    ASSERT_EQ(row.UpperBound(), 1);
    EXPECT_EQ(row.AsArray()[0].AsInt32(), first + i);
    EXPECT_EQ(row.AsArray()[1].AsString(), "article " + std::to_string(first + i));
  }
  EXPECT_TRUE(page.AsArray().back().IsEmpty());
}

TEST(ConnHeaderPages, PagesOfTenOverTwentyFiveArticlesHoldTenTenFiveAndNothing) {
  ConnSession s;
  BatchScript batches{s.InGroup()};
  batches.Batch(0, 1, 10, 25);
  batches.Batch(10, 11, 10, 25);
  batches.Batch(20, 21, 10, 25);
  batches.Batch(25, 26, 10, 25);
  s.server.Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ExpectRows(s.conn->GetNextArticleHeaders(10), 1, 10);
  ExpectRows(s.conn->GetNextArticleHeaders(10), 11, 10);
  ExpectRows(s.conn->GetNextArticleHeaders(10), 21, 5);
  // With a count of 0 the row loop does not run, so the first number is unused; only the single
  // empty element is checked.
  ExpectRows(s.conn->GetNextArticleHeaders(10), 0, 0);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnHeaderPages, ACountBelowOneReturnsEveryRemainingRecord) {
  // Both values mean no limit, so one call walks the whole group of 12.
  for (const std::int32_t count : {0, -1}) {
    ConnSession s;
    s.Greeted().Expect("GROUP test.one").Reply("211 12 1 12 test.one");
    BatchScript batches{s.server};
    batches.Batch(0, 1, 12, 12);
    s.server.Expect("QUIT").Reply("205 bye");
    s.Start();
    ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
    ExpectRows(s.conn->GetNextArticleHeaders(count), 1, 12);
    EXPECT_TRUE(s.End().empty()) << count;
  }
}

TEST(ConnHeaderPages, ABatchStartingAtAMissingFirstArticleMovesOn) {
  ConnSession s;
  // The group's stated first article is gone: STAT answers 423, and NEXT then leads to 3, where
  // the page starts.
  s.InGroup().Expect("STAT 1").Reply("423 no such article number").Expect("NEXT").Reply("223 3 <x@x> next");
  BatchScript batches{s.server};
  for (std::int32_t n = 3; n <= 4; ++n) {
    batches.Head(n);
    batches.Next(n, 25);
  }
  s.server.Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ExpectRows(s.conn->GetNextArticleHeaders(2), 3, 2);
  // The lower bound follows the first article that was really found, 3 instead of 1.
  EXPECT_EQ(s.conn->FirstArticle(), 3);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnHeaderPages, AFailureEscapesAndLeavesResponseAlone) {
  ConnSession s;
  s.InGroup().Expect("STAT 1").Reply("500 broken").Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  // Paging returns the page itself and has no bool to report failure, so callers must catch the
  // exception.
  EXPECT_EQ(MessageOf<EServerError>([&] { s.conn->GetNextArticleHeaders(10); }), "500 broken");
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnHeaderPages, FromTheOverviewAMalformedLineEscapesAndLeavesResponseAlone) {
  ConnSession s;
  EXPECT_FALSE(s.conn->UseOverview());
  s.conn->SetUseOverview(true);
  EXPECT_TRUE(s.conn->UseOverview());
  // A page of ten asks for 1-11, one number more than it has rows. The second overview line does
  // not start with a number, and the whole call fails although the first line is well formed.
  s.InGroup().Expect("CAPABILITIES").Reply("101 list").Send("VERSION 2\r\nOVER\r\n.\r\n")
      .Expect("OVER 1-11").Reply("224 overview").Send("1\tarticle 1\r\nnumber two\tarticle 2\r\n.\r\n")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_EQ(MessageOf<EServerError>([&] { s.conn->GetNextArticleHeaders(10); }),
            "Malformed overview line: number two\tarticle 2");
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_TRUE(s.End().empty());
}

// Uses a new object for every call because Response keeps an earlier failure; on a shared object a
// later check could pass on the old text.
TEST(ConnReading, WithoutAGroupNumberedFetchesAreRecordedAndPagingThrows) {
  TConn conn;
  EXPECT_FALSE(conn.GetArticleByNumber(1));
  EXPECT_EQ(conn.Response(), "Newsgroup has not been selected");
  TConn second;
  EXPECT_FALSE(second.GetArticle("1"));
  EXPECT_EQ(second.Response(), "Newsgroup has not been selected");
  TConn third;
  EXPECT_FALSE(third.GetArticleHeaders());
  EXPECT_EQ(third.Response(), "Newsgroup has not been selected");
  TConn fourth;
  EXPECT_EQ(MessageOf<Exception>([&] { fourth.GetNextArticleHeaders(10); }), "Newsgroup has not been selected");
  EXPECT_EQ(fourth.Response(), "");
}

TEST(ConnReading, FetchingByIdentifierNeedsAConnection) {
  TConn conn;
  // An identifier needs no selected group, so the check that fails here is the one for a
  // connection.
  EXPECT_FALSE(conn.GetArticleByID("<a@example.com>"));
  EXPECT_EQ(conn.Response(), "You have to connect to the server first");
}

TEST(ConnReading, AnIdentifierWithALineBreakIsRefusedBeforeAnythingIsSent) {
  ConnSession s;
  s.InGroup().Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  // Each form would split one command into two lines. The refusal leaves the connection usable:
  // the scripted QUIT still follows.
  for (const char* id : {"<a@x>\r\nQUIT", "<a@x>\nQUIT", "<a@x>\rQUIT"}) {
    EXPECT_FALSE(s.conn->GetArticleByID(id));
    EXPECT_EQ(s.conn->Response(), "A command line must not contain CR or LF");
  }
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroupList, NewsGroupsLeavesOutTheTerminatorAndFetchesOnce) {
  ConnSession s;
  s.Greeted().Expect("LIST").Reply("215 list follows");
  SendBlock(s.server, {"comp.test 120 100 y", "misc.empty 0 1 n", "test.one 25 1 y"})
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  const platform::TVariant names = s.conn->NewsGroups();
  ASSERT_EQ(names.UpperBound(), 3);
  EXPECT_EQ(names.AsArray()[0].AsString(), "comp.test");
  EXPECT_EQ(names.AsArray()[1].AsString(), "misc.empty");
  EXPECT_EQ(names.AsArray()[2].AsString(), "test.one");
  EXPECT_TRUE(names.AsArray()[3].IsEmpty());
  // The script has one LIST, so the second call must be answered from the list already held.
  EXPECT_EQ(s.conn->NewsGroups(), names);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroupList, ARefusedListEscapesFromNewsGroupsAndIsRecordedByGetAllNewsgroups) {
  ConnSession s;
  s.Greeted()
      .Expect("LIST").Reply("503 program fault")
      .Expect("LIST").Reply("503 program fault")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_EQ(MessageOf<EServerError>([&] { s.conn->NewsGroups(); }), "503 program fault");
  EXPECT_EQ(s.conn->Response(), "");
  // The failed call above kept no list, so this one asks the server again, hence the second LIST
  // in the script. The same refusal is now recorded instead of thrown.
  EXPECT_FALSE(s.conn->GetAllNewsgroups(""));
  EXPECT_EQ(s.conn->Response(), "503 program fault");
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
