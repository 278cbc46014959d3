// MaxCallTime against servers that trickle: each exchange keeps TimeOut's
// silence bound, so only the bound on the whole call ends it. The scripted
// server trickles for far longer than the bound and fails the test when the
// client takes the whole trickle.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConnTestSupport.h"
#include "TestHelpers.h"
#include "core/Exception.h"

namespace nx {
namespace {

using test::ConnSession;
using test::FakeServer;

// Two bytes every 50 ms: 8 s for the whole trickle, a silence of 50 ms at a time.
constexpr int TrickleIntervalMs = 50;
const std::string Trickled(320, 'x');

TEST(ConnMaxCallTime, IsZeroByDefaultAndReadsBackUnchecked) {
  TConn conn;
  EXPECT_EQ(conn.MaxCallTime(), 0);
  for (const std::int32_t value : {30, 0, -4}) {
    conn.SetMaxCallTime(value);
    EXPECT_EQ(conn.MaxCallTime(), value);
  }
  EXPECT_EQ(conn.TimeOut(), 60);
}

struct TrickleCase {
  const char* name;
  std::int16_t encryption;
  std::function<void(FakeServer&)> script;
  // The member, giving its failure text: Response, or the text of a failure it lets through.
  std::function<std::string(TConn&)> call;
};

std::string FailureOf(bool result, TConn& conn) { return result ? "(succeeded)" : conn.Response(); }

std::vector<TrickleCase> TrickleCases() {
  const auto inGroup = [](FakeServer& server) -> FakeServer& {
    return server.Accept().Reply("200 fake ready").Expect("GROUP test.one").Reply("211 25 1 25 test.one");
  };
  const auto selected = [](TConn& conn) { return conn.SetNewsgroup("test.one"); };
  return {
      {"Greeting", 0, [](FakeServer& server) { server.Accept().TrickleUntilClosed("200 " + Trickled, TrickleIntervalMs); },
       [](TConn& conn) { return FailureOf(conn.SetNewsgroup("test.one"), conn); }},
      {"TlsHandshake", 1,
       [](FakeServer& server) {
         // A handshake record announced whole and sent two bytes at a time.
         server.Accept().ExpectTlsHandshake().Send(std::string("\x16\x03\x03\x40\x00", 5))
             .TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [](TConn& conn) { return FailureOf(conn.SetNewsgroup("test.one"), conn); }},
      {"ArticleBlock", 0,
       [=](FakeServer& server) {
         inGroup(server).Expect("STAT 3").Reply("223 3 <c@x> status")
             .Expect("HEAD").Reply("221 3 <c@x> head").Send("Subject: s\r\nLines: 2\r\n.\r\n")
             .Expect("ARTICLE").Reply("220 3 <c@x> article").TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [=](TConn& conn) { return selected(conn) ? FailureOf(conn.GetArticleByNumber(3), conn) : conn.Response(); }},
      {"GroupListBlock", 0,
       [](FakeServer& server) {
         server.Accept().Reply("200 fake ready").Expect("LIST").Reply("215 list follows")
             .TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [](TConn& conn) { return FailureOf(conn.GetAllNewsgroups(""), conn); }},
      {"HeaderPage", 0,
       [=](FakeServer& server) {
         inGroup(server).Expect("STAT 1").Reply("223 1 <a@x> status")
             .Expect("HEAD").Reply("221 1 <a@x> head").TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [=](TConn& conn) {
         if (!selected(conn)) return conn.Response();
         return test::MessageOf<Exception>([&] { conn.GetNextArticleHeaders(5); });
       }},
      {"OverviewPage", 0,
       [=](FakeServer& server) {
         inGroup(server).Expect("CAPABILITIES").Reply("101 list").Send("VERSION 2\r\nOVER\r\n.\r\n")
             .Expect("OVER 1-6").Reply("224 overview").TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [=](TConn& conn) {
         conn.SetUseOverview(true);
         if (!selected(conn)) return conn.Response();
         return test::MessageOf<Exception>([&] { conn.GetNextArticleHeaders(5); });
       }},
      {"IndexPage", 0,
       [=](FakeServer& server) {
         inGroup(server).Expect("CAPABILITIES").Reply("101 list").Send("VERSION 2\r\nOVER\r\n.\r\n")
             .Expect("OVER 1-6").Reply("224 overview").TrickleUntilClosed(Trickled, TrickleIntervalMs);
       },
       [=](TConn& conn) {
         if (!selected(conn)) return conn.Response();
         return test::MessageOf<Exception>([&] { conn.GetNextOverview(5); });
       }},
  };
}

class ConnTrickle : public ::testing::TestWithParam<TrickleCase> {};

// No silence reaches TimeOut, yet the call ends at MaxCallTime with the
// connection closed, and the object is released without a goodbye.
TEST_P(ConnTrickle, EndsAtMaxCallTimeWithTheConnectionClosed) {
  const TrickleCase& c = GetParam();
  ConnSession s;
  c.script(s.server);
  s.Start();
  s.conn->SetEncryption(c.encryption);
  s.conn->SetVerifyServer(false);
  s.conn->SetTimeOut(5);
  s.conn->SetMaxCallTime(1);
  EXPECT_EQ(c.call(*s.conn), "Operation timed out");
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_EQ(s.End(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnTrickle, ::testing::ValuesIn(TrickleCases()),
                         [](const ::testing::TestParamInfo<TrickleCase>& info) { return info.param.name; });

// The bound is the call's, not the connection's: the next call has its own.
TEST(ConnMaxCallTime, EachCallHasItsOwnBound) {
  ConnSession s;
  s.server.Accept().Reply("200 fake ready")
      .Expect("GROUP test.one").Stall(600).Reply("211 25 1 25 test.one")
      .Expect("NEXT").Stall(600).Reply("223 2 <b@x> next")
      .Expect("LAST").Stall(600).Reply("223 1 <a@x> last")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.conn->SetMaxCallTime(1);
  EXPECT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.conn->NextArticle());
  EXPECT_TRUE(s.conn->PreviousArticle());
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
