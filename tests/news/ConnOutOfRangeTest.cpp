#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConnTestSupport.h"
#include "TestHelpers.h"
#include "socket/SocketExceptions.h"

// Servers whose numbers do not fit what a script can hold or send: counters
// past 31 bits, negative article numbers, a NEXT that does not move on, more
// attachments than a 16-bit count.

namespace nx {
namespace {

using test::ConnSession;
using test::FakeServer;
using test::MessageOf;

TEST(ConnOutOfRange, ACounterPast31BitsFailsSetNewsgroupWithTheReplyLine) {
  for (const std::string reply : {"211 2147483648 1 2147483648 test.one",
                                  "211 9223372036854775808 9223372036854775808 9223372036854775808 test.one",
                                  "211 5 -10 -6 test.one"}) {
    ConnSession s;
    s.Greeted().Expect("GROUP test.one").Reply(reply).Expect("QUIT").Reply("205 bye");
    s.Start();
    EXPECT_FALSE(s.conn->SetNewsgroup("test.one"));
    EXPECT_EQ(s.conn->Response(), reply);
    EXPECT_EQ(s.conn->TotalArticles(), 0);
    EXPECT_EQ(s.conn->FirstArticle(), 0);
    EXPECT_EQ(s.conn->LastArticle(), 0);
    // No group was selected, so a walk cannot start from the numbers.
    EXPECT_FALSE(s.conn->NextArticle());
    EXPECT_EQ(s.conn->Response(), "Newsgroup has not been selected");
    EXPECT_TRUE(s.End().empty()) << reply;
  }
}

TEST(ConnOutOfRange, NoNegativeArticleNumberReachesTheServer) {
  ConnSession s;
  s.InGroup()
      .Expect("STAT 1").Reply("223 1 <1@x> status")
      .Expect("HEAD").Reply("221 -10 <1@x> head").Reply("Subject: one").Reply(".")
      .Expect("NEXT").Reply("421 no next article")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_FALSE(s.conn->GetArticleByNumber(-10));
  EXPECT_EQ(s.conn->Response(), "Article number out of range: -10");
  EXPECT_EQ(s.conn->GetNextArticleHeaders(10).UpperBound(), 1);
  // The page ended on the number the server gave; the next one would select it.
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.conn->GetNextArticleHeaders(10); }), "Article number out of range: -10");
  EXPECT_TRUE(s.End().empty());
}

// A server whose NEXT always answers the article it is on.
FakeServer& StuckNext(FakeServer& server) {
  return server.Expect("STAT 1").Reply("223 1 <1@x> status")
      .Expect("HEAD").Reply("221 1 <1@x> head").Reply("Subject: one").Reply(".")
      .Expect("NEXT").Reply("223 1 <1@x> next");
}

TEST(ConnOutOfRange, ANextThatDoesNotMoveEndsThePageWithAnError) {
  for (const std::int32_t count : {0, 50}) {
    ConnSession s;
    StuckNext(s.InGroup()).Expect("QUIT").Reply("205 bye");
    s.Start();
    ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
    EXPECT_EQ(MessageOf<EServerError>([&] { s.conn->GetNextArticleHeaders(count); }),
              "NEXT did not move on: 223 1 <1@x> next");
    EXPECT_EQ(s.conn->Response(), "");
    EXPECT_TRUE(s.End().empty()) << count;
  }
}

TEST(ConnOutOfRange, WalkMembersThatDoNotMoveRecordTheError) {
  ConnSession s;
  s.InGroup()
      .Expect("NEXT").Reply("223 1 <1@x> next")
      .Expect("NEXT").Reply("223 4 <4@x> next")
      .Expect("LAST").Reply("223 9 <9@x> last")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_FALSE(s.conn->NextArticle());
  EXPECT_EQ(s.conn->Response(), "NEXT did not move on: 223 1 <1@x> next");
  EXPECT_TRUE(s.conn->NextArticle());
  EXPECT_FALSE(s.conn->PreviousArticle());
  EXPECT_EQ(s.conn->Response(), "LAST did not move back: 223 9 <9@x> last");
  EXPECT_TRUE(s.End().empty());
}

constexpr int kParts = 40000;

struct ManyPartsCase {
  const char* name;
  std::string contentType;                // empty: no MIME headers
  std::function<std::string(int)> part;  // the text of part n (1-based)
  std::string closing;
};

// "ABC" in each of the three encodings.
const ManyPartsCase kManyParts[] = {
    {"Mime", "multipart/mixed; boundary=\"B\"",
     [](int n) {
       return "--B\r\nContent-Type: application/octet-stream; name=\"p" + std::to_string(n) +
              ".bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\nQUJD\r\n";
     },
     "--B--\r\n"},
    {"UUEncoded", "", [](int n) { return "begin 644 p" + std::to_string(n) + ".bin\r\n#04)#\r\n`\r\nend\r\n"; }, ""},
    {"YEnc", "", [](int n) { return "=ybegin line=128 size=3 name=p" + std::to_string(n) + ".bin\r\nklm\r\n=yend size=3\r\n"; },
     ""},
};

class ConnManyParts : public testing::TestWithParam<ManyPartsCase> {};

TEST_P(ConnManyParts, HoldsNoMoreThanA16BitCountAndSaysSoInResponse) {
  const ManyPartsCase& c = GetParam();
  std::string headers = "From: a@example.com\r\nNewsgroups: test.one\r\nSubject: many\r\nMessage-ID: <many@x>\r\n";
  if (!c.contentType.empty()) headers += "MIME-Version: 1.0\r\nContent-Type: " + c.contentType + "\r\n";
  std::string article = headers + "\r\n";
  for (int n = 1; n <= kParts; ++n) article += c.part(n);
  article += c.closing + ".\r\n";
  ConnSession s;
  s.InGroup()
      .Expect("HEAD").Reply("221 1 <many@x> head").Send(headers + ".\r\n")
      .Expect("ARTICLE").Reply("220 1 <many@x> article").Send(article)
      .Expect("STAT 2").Reply("223 2 <two@x> status")
      .Expect("HEAD").Reply("221 2 <two@x> head").Reply("Subject: two").Reply(".")
      .Expect("ARTICLE").Reply("220 2 <two@x> article").Reply("Subject: two").Reply("").Reply("text").Reply(".")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  ASSERT_TRUE(s.conn->GetArticleByNumber(1)) << s.conn->Response();
  EXPECT_EQ(s.conn->AttachmentCount(), 32767);
  EXPECT_EQ(s.conn->Response(), "Too many attachments: the first 32767 kept, 7233 parts left out");
  ASSERT_TRUE(s.conn->GetAttachmentInfo(32767));
  EXPECT_EQ(s.conn->AttFileName(), "p32767.bin");
  EXPECT_EQ(s.conn->AttFileSize(), 3);
  EXPECT_FALSE(s.conn->GetAttachmentInfo(-32768));
  // The next article starts a new count; the note stays, as every recorded text does.
  ASSERT_TRUE(s.conn->GetArticleByNumber(2));
  EXPECT_EQ(s.conn->AttachmentCount(), 0);
  EXPECT_EQ(s.conn->Response(), "Too many attachments: the first 32767 kept, 7233 parts left out");
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnManyParts, testing::ValuesIn(kManyParts),
                         [](const testing::TestParamInfo<ManyPartsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
