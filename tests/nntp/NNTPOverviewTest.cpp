/*
 * Tests how RetrieveNextHeaders fills a batch when UseOverview is set, against a fake server that
 * scripts every command and reply. After GROUP the client asks for CAPABILITIES, then fetches
 * ranges with OVER or XOVER, or falls back to HEAD and NEXT when XOVER is refused. Ranges must
 * leave the same counters, events and current article as that walk. The server's own current
 * article is not moved at once: the client owes a STAT, which goes out when a later command
 * depends on it. Each script is completed before Start(), so the tests fix the order of the
 * commands as well as the results.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeClientSession.h"
#include "FakeServer.h"
#include "nntp/NNTP.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"

namespace nx {
namespace {

using test::FakeServer;
using test::MessageOf;

// The lower-case name and its argument are deliberate input: the client must still recognise OVER
// in this line.
const std::string kCapabilitiesWithOver = "VERSION 2\r\nREADER\r\nover MSGID\r\nPOST\r\n.\r\n";
const std::string kCapabilitiesWithoutOver = "VERSION 2\r\nREADER\r\nHDR\r\n.\r\n";

// A client with UseOverview set in group g, its batch events recorded.
struct Session : test::FakeClientSession {
  // A running total over the session; an empty batch at the end of the group counts too.
  int lastHeaderEvents = 0;
  std::vector<std::int32_t> recordEvents;

  // The handlers capture this, so a session has to stay at the address where it was built.
  Session() {
    client->UseOverview = true;
    client->OnLastHeaderRetrieved = [this](TskSocket&) { ++lastHeaderEvents; };
    client->OnNextHeaderRetrieved = [this](TskSocket&, std::int32_t num) { recordEvents.push_back(num); };
  }
  // Returns the script still open, so that the caller can add what follows the group selection.
  FakeServer& InGroup(const std::string& groupReply) { return Greeted().Expect("GROUP g").Reply(groupReply); }
  // Hides the base Start(). The server's address must be set before the group is, because
  // selecting a group needs the connection.
  void Start() {
    FakeClientSession::Start();
    client->SetNewsGroup("g");
  }
};

// The fields are number, subject, from, date, message ID, references, bytes and lines, separated
// by tabs. References is empty, hence the two tabs in a row after the message ID.
std::string OverviewLine(int n) {
  return std::to_string(n) + "\tarticle " + std::to_string(n) + "\tAnn <ann@x>\tTue, 1 Dec 2026 10:00:00 GMT\t<" +
         std::to_string(n) + "@x>\t\t300\t2\r\n";
}

// A 224 answer holding the overview lines of numbers.
std::string OverviewBlock(const std::vector<int>& numbers) {
  std::string block;
  for (const int n : numbers) block += OverviewLine(n);
  return block + ".\r\n";
}

// The reply to STAT; Stat(12) gives "223 12 <12@x> status".
std::string Stat(int n) { return "223 " + std::to_string(n) + " <" + std::to_string(n) + "@x> status"; }

std::vector<std::int32_t> NumbersOf(TnxNgInfoList& list) {
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < list.Count(); ++i) numbers.push_back(list.Items(i).ArticleNumber);
  return numbers;
}

// The last field has two uses: NNTPOverviewPages takes it as the command word the client should
// choose, NNTPOverviewNotOffered as the server's reply to XOVER. Empty capabilities mean that no
// list follows the reply, as after a 500.
struct OfferCase {
  const char* name;
  const char* capabilitiesReply;
  std::string capabilities;
  const char* command;
};

class NNTPOverviewPages : public testing::TestWithParam<OfferCase> {};

// Articles 2, 3 and 7 to 12 of a group numbered 1 to 12, in batches of 3: the
// ranges widen over the gaps, and one more row tells where the walk's NEXT
// would have left the current article.
TEST_P(NNTPOverviewPages, ComeFromRangesWithTheWalksCountersAndCurrentArticle) {
  const OfferCase& offer = GetParam();
  const std::string over = std::string(offer.command) + " ";
  Session s;
  auto& script = s.InGroup("211 8 1 12 g").Expect("CAPABILITIES").Reply(offer.capabilitiesReply);
  if (!offer.capabilities.empty()) script.Send(offer.capabilities);
  // A batch of 3 asks for 4 numbers, so the first range is 1-4. It yields 2 and 3, so a wider
  // range follows from 5; it reaches the group's last number, 12, and is written open as 5-.
  // Article 7 completes the batch and 8 becomes current. The second batch takes 8 to 10 from 8-11,
  // with 11 as the extra row. The third gets 11 and 12 from 11-, and the fourth asks for 13- and
  // finds nothing.
  script.Expect(over + "1-4").Reply("224 overview").Send(OverviewBlock({2, 3}))
      .Expect(over + "5-").Reply("224 overview").Send(OverviewBlock({7, 8, 9, 10, 11, 12}))
      .Expect(over + "8-11").Reply("224 overview").Send(OverviewBlock({8, 9, 10, 11}))
      .Expect(over + "11-").Reply("224 overview").Send(OverviewBlock({11, 12}))
      .Expect(over + "13-").Reply("423 no articles in that range")
      .Expect("STAT 12").Reply(Stat(12))
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  struct Page {
    std::vector<std::int32_t> numbers;
    std::int32_t batchPosition, current;
    int lastHeaderEvents;
  };
  // The current article is one past the batch while an extra row exists: 7 and 8, then 10 and 11.
  // At the end of the group there is none, so both stay at 12, also after the empty page, which
  // raises the end event a second time.
  const Page pages[] = {{{2, 3, 7}, 7, 8, 0}, {{8, 9, 10}, 10, 11, 0}, {{11, 12}, 12, 12, 1}, {{}, 12, 12, 2}};
  for (const Page& page : pages) {
    // Cleared for each page because the records are counted per batch, while lastHeaderEvents
    // keeps adding up.
    s.recordEvents.clear();
    s.client->RetrieveNextHeaders(3, false);
    const TnxNgInfoList& list = s.client->HeaderList();
    EXPECT_EQ(NumbersOf(s.client->HeaderList()), page.numbers);
    EXPECT_EQ(s.client->BatchPosition(), page.batchPosition);
    EXPECT_EQ(s.client->CurrentNumber(), page.current);
    EXPECT_EQ(s.lastHeaderEvents, page.lastHeaderEvents);
    EXPECT_EQ(s.recordEvents.size(), page.numbers.size());
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(GetHeaderValue(list.Items(i), "Subject"), "article " + std::to_string(page.numbers[i]));
      EXPECT_EQ(GetHeaderValue(list.Items(i), "Message-ID"), "<" + std::to_string(page.numbers[i]) + "@x>");
    }
  }
  // The first article was gone: the walk would have taken the next one as the first.
  EXPECT_EQ(s.client->FirstNumber(), 2);
  // The STAT that puts the server's current article there waits for a command that needs it.
  EXPECT_EQ(s.client->QueryCurrentArticle(), 12);
  EXPECT_TRUE(s.End().empty());
}

// XOVER is tried both when CAPABILITIES is refused and when its list lacks OVER. The case names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Offers, NNTPOverviewPages,
    testing::Values(OfferCase{"OverListed", "101 capability list follows", kCapabilitiesWithOver, "OVER"},
                    OfferCase{"XOverWithoutCapabilities", "500 what?", "", "XOVER"},
                    OfferCase{"XOverWhenOverIsNotListed", "101 capability list follows", kCapabilitiesWithoutOver,
                              "XOVER"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

class NNTPOverviewNotOffered : public testing::TestWithParam<OfferCase> {};

// After the probe the batches run HEAD and NEXT exactly as without UseOverview,
// and the connection is not probed again.
TEST_P(NNTPOverviewNotOffered, LeavesHeadAndNextAsBefore) {
  const OfferCase& offer = GetParam();
  Session s;
  auto& script = s.InGroup("211 3 1 3 g").Expect("CAPABILITIES").Reply(offer.capabilitiesReply);
  if (!offer.capabilities.empty()) script.Send(offer.capabilities);
  // Once XOVER is refused, STAT 1 starts the walk: HEAD and NEXT for articles 1 and 2 leave the
  // server at 3. The second batch goes back to its last record with STAT 2 and steps on with NEXT,
  // so article 3 is neither skipped nor repeated. The 421 ends that batch after one record and
  // raises the end event.
  script.Expect("XOVER 1-").Reply(offer.command)
      .Expect("STAT 1").Reply(Stat(1))
      .Expect("HEAD").Reply("221 1 <1@x> head").Send("Subject: one\r\n.\r\n")
      .Expect("NEXT").Reply("223 2 <2@x> next")
      .Expect("HEAD").Reply("221 2 <2@x> head").Send("Subject: two\r\n.\r\n")
      .Expect("NEXT").Reply("223 3 <3@x> next")
      .Expect("STAT 2").Reply(Stat(2))
      .Expect("NEXT").Reply("223 3 <3@x> next")
      .Expect("HEAD").Reply("221 3 <3@x> head").Send("Subject: three\r\n.\r\n")
      .Expect("NEXT").Reply("421 no next article")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(2, false);
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(GetHeaderValue(s.client->HeaderList().Items(1), "Subject"), "two");
  s.client->RetrieveNextHeaders(2, false);
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(s.client->BatchPosition(), 3);
  EXPECT_EQ(s.lastHeaderEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

// An unknown command (500) and a refused one (502) must lead to the same fallback.
INSTANTIATE_TEST_SUITE_P(
    Refusals, NNTPOverviewNotOffered,
    testing::Values(OfferCase{"NoCapabilitiesNoXOver", "500 what?", "", "500 what?"},
                    OfferCase{"NoOverListedXOverRefused", "101 capability list follows", kCapabilitiesWithoutOver,
                              "502 not permitted"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// block leaves out the closing ".", which the test adds. badLine is the text the error quotes,
// without CR LF.
struct MalformedCase {
  const char* name;
  std::string block;
  std::string badLine;
};

class NNTPOverviewMalformed : public testing::TestWithParam<MalformedCase> {};

// Each block starts with a well-formed line, and still no record or event may come of it: one bad
// line discards the whole answer.
TEST_P(NNTPOverviewMalformed, IsAnErrorNamingTheLineAndChangesNothing) {
  Session s;
  // With 12 articles in the group the range 1-4 is closed, which is what puts article 9 outside
  // it. The STAT carries no number because no batch succeeded and no selection is owed.
  s.InGroup("211 12 1 12 g").Expect("CAPABILITIES").Reply("101 list").Send(kCapabilitiesWithOver)
      .Expect("OVER 1-4").Reply("224 overview").Send(GetParam().block + ".\r\n")
      .Expect("STAT").Reply(Stat(1))
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveNextHeaders(3, false); }),
            "Malformed overview line: " + GetParam().badLine);
  EXPECT_EQ(s.client->HeaderList().Count(), 0);
  // The position is -1 as long as no batch has delivered a record.
  EXPECT_EQ(s.client->BatchPosition(), -1);
  EXPECT_EQ(s.recordEvents.size(), 0U);
  // The whole answer was read: the session goes on.
  EXPECT_EQ(s.client->QueryCurrentArticle(), 1);
  EXPECT_TRUE(s.End().empty());
}

// "2 article 2" has a space where the tab should be, so it has no subject field. In the last case
// 3 and 2 both lie within 1-4, and only their order is wrong.
INSTANTIATE_TEST_SUITE_P(
    Lines, NNTPOverviewMalformed,
    testing::Values(MalformedCase{"NotANumber", OverviewLine(1) + "two\tarticle 2\r\n", "two\tarticle 2"},
                    MalformedCase{"NoSubjectField", OverviewLine(1) + "2 article 2\r\n", "2 article 2"},
                    MalformedCase{"OutsideTheRange", OverviewLine(1) + "9\tarticle 9\r\n", "9\tarticle 9"},
                    MalformedCase{"OutOfOrder", OverviewLine(3) + "2\tback\r\n", "2\tback"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// step acts on the client after the batch; exchange adds the commands that step should cause to
// the script.
struct OwedCase {
  const char* name;
  std::function<void(TnxNNTP&)> step;
  std::function<void(FakeServer&)> exchange;
};

class NNTPOverviewOwedSelect : public testing::TestWithParam<OwedCase> {};

// A batch of articles 1 and 2 of 3 leaves 3 current; its STAT goes out before
// the first command that works on the current article, and only then.
TEST_P(NNTPOverviewOwedSelect, GoesBeforeTheCommandThatNeedsIt) {
  Session s;
  auto& script = s.InGroup("211 3 1 3 g").Expect("CAPABILITIES").Reply("101 list").Send(kCapabilitiesWithOver)
                     .Expect("OVER 1-").Reply("224 overview").Send(OverviewBlock({1, 2, 3}));
  // The exchange has to be in the script before the server starts, although its step runs only
  // after the batch.
  GetParam().exchange(script);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(2, false);
  // The client answers this by itself. A STAT sent here would break the cases whose script has
  // none for article 3.
  EXPECT_EQ(s.client->CurrentNumber(), 3);
  GetParam().step(*s.client);
  EXPECT_TRUE(s.End().empty());
}

// The first four steps work on the current article, so STAT 3 must come before their own command.
// The last three choose a new position or name their own range, so the owed STAT must not appear
// at all.
INSTANTIATE_TEST_SUITE_P(
    Steps, NNTPOverviewOwedSelect,
    testing::Values(
        OwedCase{"Next", [](TnxNNTP& c) { EXPECT_FALSE(c.MoveNext()); },
                 [](FakeServer& f) { f.Expect("STAT 3").Reply(Stat(3)).Expect("NEXT").Reply("421 no next article"); }},
        OwedCase{"Previous", [](TnxNNTP& c) { EXPECT_TRUE(c.MovePrevious()); },
                 [](FakeServer& f) { f.Expect("STAT 3").Reply(Stat(3)).Expect("LAST").Reply("223 2 <2@x> ok"); }},
        OwedCase{"Headers",
                 [](TnxNNTP& c) {
                   TnxNgInfoItem record;
                   c.RetrieveHeaders(record);
                   EXPECT_EQ(record.ArticleNumber, 3);
                 },
                 [](FakeServer& f) {
                   f.Expect("STAT 3").Reply(Stat(3))
                       .Expect("HEAD").Reply("221 3 <3@x> head").Send("Subject: x\r\n.\r\n");
                 }},
        OwedCase{"ArticleByCurrentNumber",
                 [](TnxNNTP& c) {
                   TnxArticle article;
                   c.SetArticle(&article);
                   // Article 3 is already the client's current one, so the owed STAT is the only
                   // selection before HEAD and ARTICLE.
                   c.RetrieveArticleByNumber(3);
                   // The article is local to this step while the client lives on, so it has to be
                   // detached first.
                   c.SetArticle(nullptr);
                   EXPECT_EQ(article.Subject(), "x");
                 },
                 [](FakeServer& f) {
                   f.Expect("STAT 3").Reply(Stat(3))
                       .Expect("HEAD").Reply("221 3 <3@x> head").Send("Subject: x\r\n.\r\n")
                       .Expect("ARTICLE").Reply("220 3 <3@x> article").Send("Subject: x\r\n\r\nbody\r\n.\r\n");
                 }},
        OwedCase{"ExplicitSelect", [](TnxNNTP& c) { c.SelectArticle(1); },
                 [](FakeServer& f) { f.Expect("STAT 1").Reply(Stat(1)); }},
        OwedCase{"NextBatch",
                 [](TnxNNTP& c) {
                   c.RetrieveNextHeaders(2, false);
                   EXPECT_EQ(c.BatchPosition(), 3);
                 },
                 [](FakeServer& f) { f.Expect("OVER 3-").Reply("224 overview").Send(OverviewBlock({3})); }},
        OwedCase{"Reselect",
                 [](TnxNNTP& c) {
                   // The owed STAT belongs to group g and lapses with the new selection; the
                   // current article comes from the reply for h.
                   c.SetNewsGroup("h");
                   EXPECT_EQ(c.CurrentNumber(), 5);
                 },
                 [](FakeServer& f) { f.Expect("GROUP h").Reply("211 1 5 5 h"); }}),
    [](const testing::TestParamInfo<OwedCase>& info) { return info.param.name; });

// In "211 0 1 0" the last number is below the first, yet the range is still asked for. The 423
// counts as the end of the group and not as an error, and with no record there is no article to
// select, so QUIT follows directly.
TEST(NNTPOverview, AnEmptyGroupGivesAnEmptyBatchAndSelectsNothing) {
  Session s;
  s.InGroup("211 0 1 0 g").Expect("CAPABILITIES").Reply("101 list").Send(kCapabilitiesWithOver)
      .Expect("OVER 1-").Reply("423 no articles in 1-")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNextHeaders(10, false);
  EXPECT_EQ(s.client->HeaderList().Count(), 0);
  EXPECT_EQ(s.client->BatchPosition(), -1);
  EXPECT_EQ(s.client->FirstNumber(), 1);
  EXPECT_EQ(s.lastHeaderEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPOverview, CancelFromTheRecordEventStopsAtThatRecordWithoutPositioning) {
  Session s;
  // The script ends with a close instead of QUIT, because cancelling drops the connection.
  s.InGroup("211 5 1 5 g").Expect("CAPABILITIES").Reply("101 list").Send(kCapabilitiesWithOver)
      .Expect("OVER 1-").Reply("224 overview").Send(OverviewBlock({1, 2, 3, 4, 5}))
      .ExpectClose();
  s.Start();
  // Replaces the handler set by the constructor, so recordEvents stays empty in this test.
  s.client->OnNextHeaderRetrieved = [&](TskSocket& sender, std::int32_t num) {
    if (num == 1) sender.Cancel();
  };
  EXPECT_EQ(MessageOf<ECanceledError>([&] { s.client->RetrieveNextHeaders(5, false); }),
            "Operation has been canceled");
  // By the event with number 1 the list holds articles 1 and 2. Both stay after the cancel, and
  // the position stands at the last of them.
  EXPECT_EQ(NumbersOf(s.client->HeaderList()), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(s.client->BatchPosition(), 2);
  EXPECT_EQ(s.lastHeaderEvents, 0);
  EXPECT_FALSE(s.client->Connected());
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
