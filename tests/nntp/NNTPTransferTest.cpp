/*
 * Plays scripted NNTP dialogues against the news client and checks both sides: the commands sent,
 * in order, and the articles, records, events and errors that come back. A scripted test writes
 * the whole dialogue first, then calls Session::Start, makes its client calls and ends with End(),
 * whose result must be empty. Helpers supply the HEAD/ARTICLE and HEAD/NEXT exchanges, so batch
 * tests spell out only how the position is found. Fetches fill the article held by Session, while
 * batches fill the client's own header list and leave a batch position that decides where the next
 * batch starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "FakeClientSession.h"
#include "FakeServer.h"
#include "nntp/NNTP.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"

namespace nx {
namespace {

using test::FakeServer;
using test::MessageOf;

// The lone dot ends the block. There is no Newsgroups field here, so the value ExpectHelloArticle
// looks for is not in the HEAD reply.
const std::string kHeadBlock = "From: Ann <ann@example.com>\r\nSubject: Hello\r\nLines: 2\r\n.\r\n";
// The empty line separates the header from the body. NNTP doubles a dot that starts a line, so
// "..second" must arrive as ".second", while the lone dot is the end mark and no body line.
const std::string kArticleBlock =
    "From: Ann <ann@example.com>\r\nNewsgroups: g\r\nSubject: Hello\r\nLines: 2\r\n\r\n"
    "first line\r\n..second\r\n.\r\n";

// A client of the fake server with a group selected, an article installed and
// its events counted; the goodbye is scripted by the test.
struct Session : test::FakeClientSession {
  TnxArticle article;
  int articleEvents = 0;
  int lastHeaderEvents = 0;
  // Holds indexes into the client's header list, not article numbers: a fresh batch of articles 11
  // to 20 reports 0 to 9.
  std::vector<std::int32_t> recordEvents;
  // Comparing the whole vector also proves that an error was reported once and not twice.
  std::vector<std::string> errors;

  // The handlers capture this, so a Session has to stay where it was built. A test may replace a
  // handler afterwards; the cancel test does so, and recordEvents then no longer fills.
  Session() {
    client->SetArticle(&article);
    client->OnArticleRetrieved = [this](TskSocket&) { ++articleEvents; };
    client->OnLastHeaderRetrieved = [this](TskSocket&) { ++lastHeaderEvents; };
    client->OnNextHeaderRetrieved = [this](TskSocket&, std::int32_t num) { recordEvents.push_back(num); };
    client->OnError = [this](TskSocket&, std::string& msg) { errors.push_back(msg); };
  }
  // Accepts, greets and selects group g with the given GROUP reply.
  FakeServer& InGroup(const std::string& groupReply = "211 3 1 3 g") {
    // The default reply gives count 3, first 1 and last 3, which makes article 1 the current one.
    return Greeted().Expect("GROUP g").Reply(groupReply);
  }
  // Hides the base Start, so the base version needs its qualified name or this would call itself.
  // The script must be complete before this call, because selecting the group already sends GROUP.
  void Start(bool selectGroup = true) {
    FakeClientSession::Start();
    if (selectGroup) client->SetNewsGroup("g");
  }
};

// The server's side of fetching the current article n.
FakeServer& ServeArticle(FakeServer& server, int n, const std::string& head = kHeadBlock) {
  const std::string number = std::to_string(n);
  // HEAD and ARTICLE carry no argument because they act on the server's current article. With n =
  // 2 the replies start "221 2 <2@x>" and "220 2 <2@x>". The server is returned so that the caller
  // can chain the rest of its script.
  return server.Expect("HEAD").Reply("221 " + number + " <" + number + "@x> head").Send(head)
      .Expect("ARTICLE").Reply("220 " + number + " <" + number + "@x> article").Send(kArticleBlock);
}

// Checks values from kArticleBlock. They must hold even when the HEAD block had no From line, as
// in some progress cases, so the ARTICLE reply is what fills the article.
void ExpectHelloArticle(const TnxArticle& article) {
  EXPECT_EQ(article.Subject(), "Hello");
  EXPECT_EQ(article.Sender().Address(), "ann@example.com");
  EXPECT_EQ(article.Sender().Name(), "Ann");
  EXPECT_EQ(article.NewsGroups(), "g");
  EXPECT_EQ(article.Body(), (std::vector<std::string>{"first line", ".second"}));
}

struct ByNumberCase {
  const char* name;
  std::int32_t number;
  bool statSent;
};

class NNTPFetchByNumber : public testing::TestWithParam<ByNumberCase> {};

// GROUP leaves article 1 current, so asking for 1 goes straight to HEAD, while asking for 2 must
// first move the server with STAT 2.
TEST_P(NNTPFetchByNumber, SendsStatOnlyForAnotherArticle) {
  Session s;
  auto& script = s.InGroup();
  if (GetParam().statSent) script.Expect("STAT 2").Reply("223 2 <2@x> status");
  ServeArticle(script, GetParam().number).Expect("QUIT").Reply("205 bye");
  s.Start();
  // A leftover subject shows whether the fetch replaces old content.
  s.article.SetSubject("left from before");
  s.client->RetrieveArticleByNumber(GetParam().number);
  ExpectHelloArticle(s.article);
  EXPECT_EQ(s.client->CurrentNumber(), GetParam().number);
  EXPECT_EQ(s.articleEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NNTPFetchByNumber,
                         testing::Values(ByNumberCase{"Current", 1, false}, ByNumberCase{"Other", 2, true}),
                         [](const testing::TestParamInfo<ByNumberCase>& info) { return info.param.name; });

// The identifier goes with both HEAD and ARTICLE, since there is no current article to fall back
// on; the server answers with number 0.
TEST(NNTPFetch, ByIdentifierNeedsNoGroupAndNamesTheArticle) {
  Session s;
  s.Greeted()
      .Expect("HEAD <a1@x>").Reply("221 0 <a1@x> head").Send(kHeadBlock)
      .Expect("ARTICLE <a1@x>").Reply("220 0 <a1@x> article").Send(kArticleBlock)
      .Expect("QUIT").Reply("205 bye");
  s.Start(false);
  // Without a group nothing has connected yet, and a fetch by identifier does not connect by
  // itself: it raises "You have to connect to the server first".
  s.client->EnsureConnected();
  s.client->RetrieveArticle("<a1@x>");
  ExpectHelloArticle(s.article);
  EXPECT_EQ(s.articleEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

struct ProgressCase {
  const char* name;
  std::string head;
  bool sized;
};

class NNTPFetchProgress : public testing::TestWithParam<ProgressCase> {};

// The expected size is taken from the HEAD reply alone. kArticleBlock contains "Lines: 2" in all
// cases, yet WithoutLines must still report nothing but -1.
TEST_P(NNTPFetchProgress, UsesTheLinesHeaderAsExpectedSizeWhenThereIsOne) {
  Session s;
  std::vector<std::int32_t> percents;
  s.client->OnProgress = [&](TskSocket&, std::int32_t perc, std::int32_t) { percents.push_back(perc); };
  ServeArticle(s.InGroup(), 1, GetParam().head).Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveCurrentArticle();
  ExpectHelloArticle(s.article);
  // Has to be an ASSERT, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(percents.empty());
  // The HEAD transfer never has an expected size; the ARTICLE transfer has one from "Lines".
  EXPECT_EQ(percents.front(), -1);
  if (GetParam().sized) {
    EXPECT_GE(percents.back(), 0);
  } else {
    // Collapsing the values into a set checks that both transfers reported -1 throughout, however
    // many progress events there were.
    EXPECT_EQ(std::set<std::int32_t>(percents.begin(), percents.end()), std::set<std::int32_t>{-1});
  }
  EXPECT_TRUE(s.End().empty());
}

// The field name matches in any letter case, but the value must be a number as a whole: "2 lines"
// counts as no size, just like "many".
INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPFetchProgress,
    testing::Values(ProgressCase{"WithLines", kHeadBlock, true},
                    ProgressCase{"LowerCaseLines", "Subject: Hello\r\nlines: 2\r\n.\r\n", true},
                    ProgressCase{"WithoutLines", "From: Ann <ann@example.com>\r\nSubject: Hello\r\n.\r\n", false},
                    ProgressCase{"LinesNotANumber", "Subject: Hello\r\nLines: many\r\n.\r\n", false},
                    ProgressCase{"LinesFollowedByAWord", "Subject: Hello\r\nLines: 2 lines\r\n.\r\n", false}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

// The article is cleared between the accepted HEAD and the ARTICLE reply. A refusal at HEAD
// therefore costs the caller nothing, while a refusal at ARTICLE leaves an empty article and not a
// mix of old and new.
TEST(NNTPFetch, RefusedAtHeadKeepsTheArticleAndRefusedAtArticleLeavesItCleared) {
  Session s;
  s.InGroup()
      .Expect("HEAD").Reply("420 no current article")
      .Expect("HEAD").Reply("221 1 <1@x> head").Send(kHeadBlock)
      .Expect("ARTICLE").Reply("430 no such article")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.article.SetSubject("kept");
  s.article.Body().push_back("old body");
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveCurrentArticle(); }), "420 no current article");
  EXPECT_EQ(s.article.Subject(), "kept");
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveCurrentArticle(); }), "430 no such article");
  EXPECT_EQ(s.article.Subject(), "");
  EXPECT_TRUE(s.article.Body().empty());
  // The event belongs to complete fetches, so neither refusal may raise it.
  EXPECT_EQ(s.articleEvents, 0);
  EXPECT_TRUE(s.End().empty());
}

// The login runs once on connecting and again after the 480. Only the refused ARTICLE is repeated;
// the HEAD that was already answered is not.
TEST(NNTPFetch, A480InTheMiddleIsAnsweredAndTheCommandSentAgain) {
  Session s;
  s.client->Authenticate = true;
  s.client->Username = "reader";
  s.client->Password = "secret";
  s.Greeted()
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("GROUP g").Reply("211 3 1 3 g")
      .Expect("HEAD").Reply("221 1 <1@x> head").Send(kHeadBlock)
      .Expect("ARTICLE").Reply("480 authentication required")
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("ARTICLE").Reply("220 1 <1@x> article").Send(kArticleBlock)
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveCurrentArticle();
  ExpectHelloArticle(s.article);
  EXPECT_TRUE(s.End().empty());
}

struct BadIdCase {
  const char* name;
  std::string id;
  std::string message;
};

class NNTPFetchSafety : public testing::TestWithParam<BadIdCase> {};

// A CR or LF inside the identifier would end the command line early and make the server read the
// rest as a second command.
TEST_P(NNTPFetchSafety, AnIdentifierThatWouldBreakTheCommandIsRefusedBeforeSending) {
  Session s;
  s.InGroup().Expect("QUIT").Reply("205 bye");
  s.Start();
  s.article.SetSubject("kept");
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->RetrieveArticle(GetParam().id); }), GetParam().message);
  EXPECT_EQ(s.article.Subject(), "kept");
  EXPECT_EQ(s.errors, std::vector<std::string>{GetParam().message});
  // GROUP comes from Start, so this proves that no part of the refused command was sent. It is
  // checked before End(), which lets the QUIT through.
  EXPECT_EQ(s.server.Received(), std::vector<std::string>{"GROUP g"});
  EXPECT_TRUE(s.End().empty());
}

// The zero byte case passes its length, 10, because a string built from the bare literal would
// stop at the zero and lose "QUIT".
INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPFetchSafety,
    testing::Values(BadIdCase{"LineFeed", "<a@x>\nPOST", "A command line must not contain CR or LF"},
                    BadIdCase{"CarriageReturn", "<a@x>\rQUIT", "A command line must not contain CR or LF"},
                    BadIdCase{"ZeroByte", std::string("<a@x>\0QUIT", 10), "A command line must not contain a zero byte"}),
    [](const testing::TestParamInfo<BadIdCase>& info) { return info.param.name; });

// No server is involved. The messages show the order of the checks: a missing article or group is
// reported before the missing connection, which appears only once the article is set and no group
// is needed.
TEST(NNTPFetch, NeedsAnArticleAndForTheCurrentArticleAGroup) {
  TnxNNTP client;
  std::vector<std::string> errors;
  client.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveArticle("<a@x>"); }), "Article property must be assigned");
  TnxArticle article;
  client.SetArticle(&article);
  EXPECT_EQ(client.Article(), &article);
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveCurrentArticle(); }), "Newsgroup has not been selected");
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveArticleByNumber(0); }), "Newsgroup has not been selected");
  TnxNgInfoItem record;
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveHeaders(record); }), "Newsgroup has not been selected");
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveNextHeaders(5, false); }),
            "Newsgroup has not been selected");
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.RetrieveArticle("<a@x>"); }),
            "You have to connect to the server first");
  // One event for each of the six refused calls, so errors raised before any traffic reach OnError
  // too.
  EXPECT_EQ(errors.size(), 6u);
  EXPECT_FALSE(client.Connected());
}

// Unlike an article body, a record keeps the final dot as its last line. Doubled dots are still
// reduced, so "..x: folded" becomes ".x: folded".
TEST(NNTPHeaders, ARecordHoldsTheHeaderLinesWithTheFinalDotAndTheNumber) {
  Session s;
  s.InGroup().Expect("HEAD").Reply("221 7 <7@x> head").Send("Subject: One\r\n..x: folded\r\n.\r\n")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  TnxNgInfoItem record;
  // Must vanish: the record is emptied before it is filled.
  record.push_back("stale");
  s.client->RetrieveHeaders(record);
  // The number comes from the HEAD reply; the GROUP reply named only 1 and 3.
  EXPECT_EQ(record.ArticleNumber, 7);
  // The cast picks the vector part of the record, so that only its lines are compared.
  EXPECT_EQ(static_cast<std::vector<std::string>&>(record),
            (std::vector<std::string>{"Subject: One", ".x: folded", "."}));
  EXPECT_TRUE(s.End().empty());
}

// The header block of article n, named by its subject.
std::string HeadOf(int n) { return "Subject: article " + std::to_string(n) + "\r\n.\r\n"; }

// The server's side of a header batch over articles from..to of a group whose
// last article is last: HEAD and NEXT for each, NEXT refused after the last.
void ServeRecords(FakeServer& server, int from, int to, int last) {
  // NEXT follows the last record of a batch too. For 1 to 10 of 25, the NEXT after article 10 is
  // answered with 11; for 21 to 25 of 25, the NEXT after 25 gets the 421.
  for (int n = from; n <= to; ++n) {
    server.Expect("HEAD").Reply("221 " + std::to_string(n) + " <" + std::to_string(n) + "@x> head").Send(HeadOf(n));
    server.Expect("NEXT").Reply(n == last ? "421 no next article"
                                          : "223 " + std::to_string(n + 1) + " <" + std::to_string(n + 1) + "@x> next");
  }
}

std::vector<std::int32_t> NumbersOf(TnxNgInfoList& list) {
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < list.Count(); ++i) numbers.push_back(list.Items(i).ArticleNumber);
  return numbers;
}

// Gives an empty vector when to is below from, as in Range(0, -1) for a page without records.
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
  std::vector<std::int32_t> numbers;
  for (std::int32_t n = from; n <= to; ++n) numbers.push_back(n);
  return numbers;
}

// The first batch starts with STAT on the group's first number. A later one goes back to the last
// article it retrieved and steps on with NEXT, so the position survives other commands sent
// between batches.
TEST(NNTPBatch, PagesThroughTwentyFiveArticlesInBatchesOfTen) {
  Session s;
  auto& script = s.InGroup("211 25 1 25 g").Expect("STAT 1").Reply("223 1 <1@x> status");
  ServeRecords(script, 1, 10, 25);
  script.Expect("STAT 10").Reply("223 10 <10@x> status").Expect("NEXT").Reply("223 11 <11@x> next");
  ServeRecords(script, 11, 20, 25);
  script.Expect("STAT 20").Reply("223 20 <20@x> status").Expect("NEXT").Reply("223 21 <21@x> next");
  ServeRecords(script, 21, 25, 25);
  script.Expect("STAT 25").Reply("223 25 <25@x> status").Expect("NEXT").Reply("421 no next article");
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  auto& c = *s.client;
  struct Page {
    std::vector<std::int32_t> numbers;
    std::int32_t batchPosition;
    int lastHeaderEvents;
  };
  // The fourth page finds nothing after 25: the list is empty, the position stays at 25 and the
  // last-header event comes a second time.
  const Page pages[] = {{Range(1, 10), 10, 0}, {Range(11, 20), 20, 0}, {Range(21, 25), 25, 1}, {{}, 25, 2}};
  for (const Page& page : pages) {
    s.recordEvents.clear();
    c.RetrieveNextHeaders(10, false);
    EXPECT_EQ(NumbersOf(c.HeaderList()), page.numbers);
    EXPECT_EQ(c.BatchPosition(), page.batchPosition);
    EXPECT_EQ(s.lastHeaderEvents, page.lastHeaderEvents);
    // Without appending, the list starts afresh, so the indexes begin at 0 on each page.
    EXPECT_EQ(s.recordEvents, Range(0, static_cast<std::int32_t>(page.numbers.size()) - 1));
    if (!page.numbers.empty()) {
      EXPECT_EQ(c.HeaderList().Items(0).at(0), "Subject: article " + std::to_string(page.numbers.front()));
    }
  }
  EXPECT_EQ(c.CurrentNumber(), 25);
  EXPECT_TRUE(s.End().empty());
}

// The second batch still resumes after article 2, but its records join the list, so their event
// indexes go on with 2 and 3.
TEST(NNTPBatch, AppendingKeepsTheRecordsOfEarlierBatches) {
  Session s;
  auto& script = s.InGroup("211 4 1 4 g").Expect("STAT 1").Reply("223 1 <1@x> status");
  ServeRecords(script, 1, 2, 4);
  script.Expect("STAT 2").Reply("223 2 <2@x> status").Expect("NEXT").Reply("223 3 <3@x> next");
  ServeRecords(script, 3, 4, 4);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(2, true);
  s.client->RetrieveNextHeaders(2, true);
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), Range(1, 4));
  EXPECT_EQ(s.recordEvents, Range(0, 3));
  EXPECT_EQ(s.lastHeaderEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

struct WholeGroupCase {
  const char* name;
  std::int32_t count;
};

class NNTPBatchWholeGroup : public testing::TestWithParam<WholeGroupCase> {};

// The batch ends at the 421 after article 6, not at a count.
TEST_P(NNTPBatchWholeGroup, ACountOfZeroOrLessTakesEveryRemainingRecord) {
  Session s;
  auto& script = s.InGroup("211 6 1 6 g").Expect("STAT 1").Reply("223 1 <1@x> status");
  ServeRecords(script, 1, 6, 6);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(GetParam().count, false);
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), Range(1, 6));
  EXPECT_EQ(s.lastHeaderEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NNTPBatchWholeGroup,
                         testing::Values(WholeGroupCase{"Zero", 0}, WholeGroupCase{"Negative", -1}),
                         [](const testing::TestParamInfo<WholeGroupCase>& info) { return info.param.name; });

// The 423 to STAT 1 makes the client send NEXT, which lands on 3; that becomes the first number,
// and the batch of two covers 3 and 4.
TEST(NNTPBatch, AFirstArticleThatIsGoneMovesToTheNextAndRaisesFirstNumber) {
  Session s;
  auto& script = s.InGroup("211 5 1 5 g")
                     .Expect("STAT 1").Reply("423 no such article number in this group")
                     .Expect("NEXT").Reply("223 3 <3@x> next");
  // Article 5 remains, so the NEXT after 4 succeeds and no last-header event is due.
  ServeRecords(script, 3, 4, 5);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(2, false);
  EXPECT_EQ(s.client->FirstNumber(), 3);
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), Range(3, 4));
  EXPECT_EQ(s.client->BatchPosition(), 4);
  EXPECT_EQ(s.lastHeaderEvents, 0);
  EXPECT_TRUE(s.End().empty());
}

// A group with no article from its first number on: the batch is empty, as
// when a later batch finds nothing, instead of a HEAD refused for want of an article.
TEST(NNTPBatch, AFirstArticleThatIsGoneWithNothingAfterItGivesAnEmptyBatch) {
  // Both refusals of NEXT mean the same here: no article to start from. The position stays at -1
  // and the first number at 1, but the last-header event is still raised.
  for (const char* next : {"420 Current article number 0 is invalid", "421 no next article"}) {
    Session s;
    s.InGroup("211 0 1 0 g").Expect("STAT 1").Reply("423 no such article number in this group")
        .Expect("NEXT").Reply(next)
        .Expect("QUIT").Reply("205 bye");
    s.Start();
    s.client->RetrieveNextHeaders(10, false);
    EXPECT_EQ(s.client->HeaderList().Count(), 0) << next;
    EXPECT_EQ(s.client->BatchPosition(), -1) << next;
    EXPECT_EQ(s.client->FirstNumber(), 1) << next;
    EXPECT_EQ(s.lastHeaderEvents, 1) << next;
    EXPECT_TRUE(s.End().empty()) << next;
  }
}

struct FirstArticleRefusal {
  const char* name;
  const char* reply;
  std::int32_t code;
};

class NNTPBatchFirstArticleRefused : public testing::TestWithParam<FirstArticleRefusal> {};

// Only the reply code 423 moves on; a reply that merely quotes "423" is a refusal like any other.
TEST_P(NNTPBatchFirstArticleRefused, AnyOtherRefusalIsRaisedWithItsCode) {
  Session s;
  s.InGroup("211 5 1 5 g").Expect("STAT 1").Reply(GetParam().reply).Expect("QUIT").Reply("205 bye");
  s.Start();
  // Caught by hand because the code is checked as well as the message. Without the ADD_FAILURE, a
  // call that raises nothing would skip both checks unnoticed.
  try {
    s.client->RetrieveNextHeaders(2, false);
    ADD_FAILURE() << "nothing raised";
  } catch (const EServerError& error) {
    EXPECT_EQ(error.Message(), GetParam().reply);
    EXPECT_EQ(error.Code(), GetParam().code);
  }
  EXPECT_EQ(s.client->FirstNumber(), 1);
  EXPECT_EQ(s.client->BatchPosition(), -1);
  EXPECT_EQ(s.client->HeaderList().Count(), 0);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NNTPBatchFirstArticleRefused,
                         testing::Values(FirstArticleRefusal{"NoGroup", "412 no newsgroup selected", 412},
                                         FirstArticleRefusal{"QuotingTheNumber", "430 article 423 is gone", 430}),
                         [](const testing::TestParamInfo<FirstArticleRefusal>& info) { return info.param.name; });

// Records already received, and their events, stand when a later HEAD fails.
TEST(NNTPBatch, AHeadRefusedMidBatchKeepsTheRecordsBeforeIt) {
  Session s;
  auto& script = s.InGroup("211 5 1 5 g").Expect("STAT 1").Reply("223 1 <1@x> status");
  ServeRecords(script, 1, 2, 5);
  script.Expect("HEAD").Reply("430 no such article").Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveNextHeaders(5, false); }), "430 no such article");
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), Range(1, 2));
  EXPECT_EQ(s.recordEvents, Range(0, 1));
  // The refusal leaves the position unset, although two records are in the list.
  EXPECT_EQ(s.client->BatchPosition(), -1);
  EXPECT_EQ(s.lastHeaderEvents, 0);
  EXPECT_TRUE(s.End().empty());
}

// Canceling closes the connection without a QUIT, hence ExpectClose at the end of the script.
TEST(NNTPBatch, CancelFromTheRecordEventStopsTheBatchWithTheRecordsSoFar) {
  Session s;
  s.InGroup("211 5 1 5 g").Expect("STAT 1").Reply("223 1 <1@x> status")
      .Expect("HEAD").Reply("221 1 <1@x> head").Send(HeadOf(1))
      .Expect("NEXT").Reply("223 2 <2@x> next")
      .Expect("HEAD").Reply("221 2 <2@x> head").Send(HeadOf(2))
      .ExpectClose();
  s.Start();
  s.client->OnNextHeaderRetrieved = [&](TskSocket& sender, std::int32_t num) {
    // The number is an index, so 1 means the second record, article 2. No NEXT follows it.
    if (num == 1) sender.Cancel();
  };
  EXPECT_EQ(MessageOf<ECanceledError>([&] { s.client->RetrieveNextHeaders(5, false); }),
            "Operation has been canceled");
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), Range(1, 2));
  // Here the position does move to the last record received, unlike after a refused HEAD.
  EXPECT_EQ(s.client->BatchPosition(), 2);
  EXPECT_EQ(s.errors, std::vector<std::string>{"Operation has been canceled"});
  EXPECT_EQ(s.lastHeaderEvents, 0);
  EXPECT_FALSE(s.client->Connected());
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
