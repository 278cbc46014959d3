// Index rows (GetNextOverview) and ArticleDate against the scripted server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnTestSupport.h"

namespace nx {
namespace {

using platform::TVariant;
using test::ConnSession;
using test::FakeServer;

// "Tue, 1 Dec 2026 10:00:00 +0000": 1796119200 seconds after 1970, whose
// first day is automation day 25569.
constexpr double kDecemberFirst = 25569 + 1796119200 / 86400.0;

FakeServer& SendBlock(FakeServer& server, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) server.Reply(line);
  return server.Reply(".");
}

// The row's nine fields: number, subject, name, address, date, id, references, bytes, lines.
struct TRow {
  std::int32_t number;
  std::string subject, name, address;
  TVariant date;
  std::string messageId, references;
  std::int32_t bytes, lines;
};

void ExpectPage(const TVariant& page, const std::vector<TRow>& rows) {
  ASSERT_EQ(page.UpperBound(), static_cast<std::int32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TVariant::Array& row = page.AsArray()[i].AsArray();
    ASSERT_EQ(row.size(), 9U);
    const TRow& want = rows[i];
    EXPECT_EQ(row[0], TVariant(want.number));
    EXPECT_EQ(row[1], TVariant(want.subject));
    EXPECT_EQ(row[2], TVariant(want.name));
    EXPECT_EQ(row[3], TVariant(want.address));
    if (want.date.IsEmpty()) EXPECT_TRUE(row[4].IsEmpty()) << want.number;
    else EXPECT_DOUBLE_EQ(row[4].AsDate(), want.date.AsDate()) << want.number;
    EXPECT_EQ(row[5], TVariant(want.messageId));
    EXPECT_EQ(row[6], TVariant(want.references));
    EXPECT_EQ(row[7], TVariant(want.bytes));
    EXPECT_EQ(row[8], TVariant(want.lines));
  }
  EXPECT_TRUE(page.AsArray().back().IsEmpty());
}

TVariant Date(double days) { return TVariant(TVariant::TDate{days}); }

// What both ways of reading give for articles 2 and 4 of a group 1 to 4
// whose 1 and 3 are gone.
const std::vector<TRow> kRows = {
    {2, "Caf\xe9 two", "Ann Example", "ann@example.com", Date(kDecemberFirst), "<2@x>", "<1@x>", 1234, 12},
    {4, "four", "", "bob@example.com", TVariant(), "<4@x>", "", 0, 0},
};

TEST(ConnIndexRows, WithoutAnOverviewTheyComeFromHeadAndNextWithTheSameFields) {
  ConnSession s;
  auto& script = s.Greeted().Expect("GROUP test.one").Reply("211 2 1 4 test.one").Expect("CAPABILITIES").Reply("101 list");
  SendBlock(script, {"VERSION 2", "READER"}).Expect("XOVER 1-").Reply("500 what?");
  script.Expect("STAT 1").Reply("423 gone").Expect("NEXT").Reply("223 2 <2@x> next");
  script.Expect("HEAD").Reply("221 2 <2@x> head");
  SendBlock(script, {"From: Ann Example <ann@example.com>", "Subject: =?ISO-8859-1?Q?Caf=E9?= two",
                     "Date: Tue, 1 Dec 2026 10:00:00 +0000", "Message-ID: <2@x>", "References: <1@x>",
                     "Bytes: 1234", "Lines: 12"});
  script.Expect("NEXT").Reply("223 4 <4@x> next").Expect("HEAD").Reply("221 4 <4@x> head");
  SendBlock(script, {"From: bob@example.com", "Subject: four", "Date: someday", "Message-ID: <4@x>",
                     "Lines: several"});
  script.Expect("NEXT").Reply("421 no next article");
  // The next page asks no overview again and finds nothing after 4.
  script.Expect("STAT 4").Reply("223 4 <4@x> status").Expect("NEXT").Reply("421 no next article");
  s.server.Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ExpectPage(s.conn->GetNextOverview(5), kRows);
  ExpectPage(s.conn->GetNextOverview(5), {});
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnIndexRows, FromTheOverviewWhateverUseOverviewSays) {
  ConnSession s;
  auto& script = s.Greeted().Expect("GROUP test.one").Reply("211 2 1 4 test.one").Expect("CAPABILITIES").Reply("101 list");
  SendBlock(script, {"VERSION 2", "READER", "OVER"}).Expect("OVER 1-").Reply("224 overview");
  SendBlock(script, {"2\t=?ISO-8859-1?Q?Caf=E9?= two\tAnn Example <ann@example.com>\t"
                     "Tue, 1 Dec 2026 10:00:00 +0000\t<2@x>\t<1@x>\t1234\t12\tXref: h test.one:2",
                     "4\tfour\tbob@example.com\tsomeday\t<4@x>\t\t\t"});
  s.server.Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_FALSE(s.conn->UseOverview());
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ExpectPage(s.conn->GetNextOverview(5), kRows);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnIndexRows, ABrokenOverviewLineFailsThePageWithIt) {
  ConnSession s;
  auto& script = s.Greeted().Expect("GROUP test.one").Reply("211 2 1 4 test.one").Expect("CAPABILITIES").Reply("101 list");
  SendBlock(script, {"OVER"}).Expect("OVER 1-").Reply("224 overview");
  SendBlock(script, {"two\tno number"});
  s.server.Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  try {
    s.conn->GetNextOverview(5);
    ADD_FAILURE() << "no failure";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Malformed overview line: two\tno number");
  }
  EXPECT_TRUE(s.End().empty());
}

struct DateCase {
  const char* name;
  std::vector<std::string> headers;
  TVariant date;
};

class ConnArticleDate : public testing::TestWithParam<DateCase> {};

TEST_P(ConnArticleDate, IsTheDateHeaderInUtcOrEmpty) {
  std::vector<std::string> headers = {"From: a@example.com", "Subject: s"};
  headers.insert(headers.end(), GetParam().headers.begin(), GetParam().headers.end());
  ConnSession s;
  FakeServer& script = s.InGroup().Expect("HEAD").Reply("221 1 <x@y> head");
  SendBlock(script, headers).Expect("ARTICLE").Reply("220 1 <x@y> article");
  headers.insert(headers.end(), {"", "body"});
  SendBlock(script, headers).Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_TRUE(s.conn->ArticleDate().IsEmpty());
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(1)) << s.conn->Response();
  if (GetParam().date.IsEmpty()) EXPECT_TRUE(s.conn->ArticleDate().IsEmpty());
  else EXPECT_DOUBLE_EQ(s.conn->ArticleDate().AsDate(), GetParam().date.AsDate());
  // Composing a new article leaves no fetched date behind.
  s.conn->PrepareToPost();
  EXPECT_TRUE(s.conn->ArticleDate().IsEmpty());
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnArticleDate,
    testing::Values(DateCase{"Utc", {"Date: Tue, 1 Dec 2026 10:00:00 +0000"}, Date(kDecemberFirst)},
                    DateCase{"ZoneAheadCountsBack", {"Date: Tue, 1 Dec 2026 12:30:00 +0230"}, Date(kDecemberFirst)},
                    DateCase{"ObsoleteForm", {"Date: 1 Dec 26 05:00 EST"}, Date(kDecemberFirst)},
                    DateCase{"Folded", {"Date: Tue, 1 Dec 2026", " 10:00:00 GMT"}, Date(kDecemberFirst)},
                    // The last moment an automation date can hold, and a valid date past it in UTC.
                    DateCase{"LastAutomationDate", {"Date: Fri, 31 Dec 9999 23:59:59 +0000"},
                             Date(2958466 - 1 / 86400.0)},
                    DateCase{"PastTheAutomationDates", {"Date: Fri, 31 Dec 9999 23:30:00 -0100"}, TVariant()},
                    DateCase{"Missing", {}, TVariant()},
                    DateCase{"Unreadable", {"Date: the first of December"}, TVariant()}),
    [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
