#include <gtest/gtest.h>

#include <string>

#include "ConnTestSupport.h"
#include "TestHelpers.h"
#include "socket/SocketExceptions.h"

namespace nx {
namespace {

using test::ConnSession;
using test::MessageOf;

const std::string kHead = "From: a@example.com\r\nSubject: sized\r\n";
const std::string kArticle = kHead + "\r\nbody line\r\n";

std::string TooLarge(std::int32_t limit) { return "Article too large: more than " + std::to_string(limit) + " bytes"; }

TEST(ConnMaxArticleSize, HasNoLimitUntilSetAndKeepsWhatIsSet) {
  TConn conn;
  EXPECT_EQ(conn.MaxArticleSize(), 0);
  for (const std::int32_t value : {1, 1 << 30, -5, 0}) {
    conn.SetMaxArticleSize(value);
    EXPECT_EQ(conn.MaxArticleSize(), value);
  }
}

struct FetchCase {
  const char* name;
  std::int32_t limit;
  bool fetched;
};

void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class ConnMaxArticleSizeFetch : public testing::TestWithParam<FetchCase> {};

// The limit counts the article's lines as the server sends them; a larger
// article fails the fetch and ends the connection.
TEST_P(ConnMaxArticleSizeFetch, FetchesUpToTheLimitAndEndsTheConnectionBeyond) {
  ConnSession s;
  auto& script = s.InGroup()
                     .Expect("HEAD").Reply("221 1 <sized@x> head").Send(kHead + ".\r\n")
                     .Expect("ARTICLE").Reply("220 1 <sized@x> article").Send(kArticle + ".\r\n");
  if (GetParam().fetched) {
    script.Expect("QUIT").Reply("205 bye");
  } else {
    script.ExpectClose();
  }
  s.Start();
  s.conn->SetMaxArticleSize(GetParam().limit);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_EQ(s.conn->GetArticleByNumber(1), GetParam().fetched);
  if (GetParam().fetched) {
    EXPECT_EQ(s.conn->Subject(), "sized");
    EXPECT_TRUE(s.conn->Connected());
  } else {
    EXPECT_EQ(s.conn->Response(), TooLarge(GetParam().limit));
    EXPECT_FALSE(s.conn->Connected());
  }
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnMaxArticleSizeFetch,
    testing::Values(FetchCase{"AtTheLimit", static_cast<std::int32_t>(kArticle.size()), true},
                    FetchCase{"OneByteOver", static_cast<std::int32_t>(kArticle.size()) - 1, false},
                    FetchCase{"NoLimit", 0, true}),
    [](const testing::TestParamInfo<FetchCase>& info) { return info.param.name; });

// The group list and overview pages are blocks too, and are bounded alike.
TEST(ConnMaxArticleSize, AGroupListOverTheLimitIsRecordedAndEndsTheConnection) {
  ConnSession s;
  s.Greeted().Expect("LIST").Reply("215 list follows").Send("comp.test 120 100 y\r\ntest.one 25 1 y\r\n.\r\n")
      .ExpectClose();
  s.Start();
  s.conn->SetMaxArticleSize(30);
  EXPECT_FALSE(s.conn->GetAllNewsgroups(""));
  EXPECT_EQ(s.conn->Response(), TooLarge(30));
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnMaxArticleSize, AnOverviewPageOverTheLimitEscapesAndEndsTheConnection) {
  ConnSession s;
  s.conn->SetUseOverview(true);
  s.InGroup().Expect("CAPABILITIES").Reply("101 list").Send("VERSION 2\r\nOVER\r\n.\r\n")
      .Expect("OVER 1-11").Reply("224 overview").Send("1\tarticle 1\r\n2\tarticle 2\r\n.\r\n")
      .ExpectClose();
  s.Start();
  s.conn->SetMaxArticleSize(20);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.conn->GetNextArticleHeaders(10); }), TooLarge(20));
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
