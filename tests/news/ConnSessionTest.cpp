#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConnTestSupport.h"
#include "TempDir.h"
#include "TestHelpers.h"
#include "core/Exception.h"

namespace nx {
namespace {

using test::ConnSession;

TEST(ConnState, ANewObjectHasItsInitialValues) {
  TConn conn;
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(conn.Response(), "");
  EXPECT_EQ(conn.Version(), "1.50");
  EXPECT_EQ(conn.WordWrapLen(), 70);
  EXPECT_FALSE(conn.WordWrap());
  EXPECT_EQ(conn.CharSet(), 1);
  EXPECT_EQ(conn.Encoding(), 0);  // stored 2 (MIME) reads back 0
  EXPECT_EQ(conn.Lines(), 0);
  EXPECT_EQ(conn.TimeOut(), 60);
  EXPECT_TRUE(conn.SuppressMsgBody());
  EXPECT_EQ(conn.FirstArticle(), 0);
  EXPECT_EQ(conn.LastArticle(), 0);
  EXPECT_EQ(conn.TotalArticles(), 0);
  EXPECT_EQ(conn.AttachmentCount(), 0);
  EXPECT_EQ(conn.AttFileSize(), 0);
  EXPECT_EQ(conn.MessageID(), "");
  EXPECT_EQ(conn.BodyText(), "");
}

// The server name is only stored here: Connected is still false after all the setters, so no
// script is needed.
TEST(ConnState, SessionPropertiesReadBackWithoutServerContact) {
  const test::TempDir dir;
  const std::string log = dir.File("never-written.log");
  TConn conn;
  conn.SetServer("news.example:1190");
  conn.SetTimeOut(5);
  conn.SetNNTPLog(log);
  conn.SetSuppressMsgBody(false);
  conn.SetUserName("u");
  conn.SetPassword("p");
  EXPECT_EQ(conn.Server(), "news.example:1190");
  EXPECT_EQ(conn.TimeOut(), 5);
  EXPECT_EQ(conn.NNTPLog(), log);
  EXPECT_FALSE(conn.SuppressMsgBody());
  EXPECT_EQ(conn.UserName(), "u");
  EXPECT_EQ(conn.Password(), "p");
  EXPECT_FALSE(conn.Connected());
  // Empties the log path while dir still exists, so conn is destroyed with no log file set.
  conn.SetNNTPLog("");
}

struct EncodingCase {
  std::int16_t stored;
  std::int16_t readBack;
};

// Encoding does not give back what was set: 2, 0, 7 and -1 all read back as 0, and 1 alone
// survives. A caller cannot use the getter to save and restore the setting.
TEST(ConnState, EncodingReadsBackOneOnlyForOne) {
  for (const EncodingCase c : {EncodingCase{2, 0}, EncodingCase{1, 1}, EncodingCase{0, 0}, EncodingCase{7, 0},
                               EncodingCase{-1, 0}}) {
    TConn conn;
    conn.SetEncoding(c.stored);
    EXPECT_EQ(conn.Encoding(), c.readBack) << c.stored;
  }
}

TEST(ConnState, CharSetAndWrapWidthAreStoredUnchecked) {
  TConn conn;
  // One object takes all four values in turn, so each must replace the one before. Zero, -3 and
  // 999 come back unchanged, which rules out clamping in the setters.
  for (const std::int16_t value : {std::int16_t{2}, std::int16_t{0}, std::int16_t{-3}, std::int16_t{999}}) {
    conn.SetCharSet(value);
    conn.SetWordWrapLen(value);
    EXPECT_EQ(conn.CharSet(), value);
    EXPECT_EQ(conn.WordWrapLen(), value);
  }
}

// Group names are compared without regard to case. The script holds a single GROUP, so a second
// one would arrive where QUIT is expected and show up in the result of End.
TEST(ConnGroup, TheSameGroupInUpperCaseSendsGroupOnce) {
  ConnSession s;
  s.Greeted().Expect("GROUP test.one").Reply("211 300 100 400 test.one").Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.conn->SetNewsgroup("TEST.ONE"));
  EXPECT_TRUE(s.conn->Connected());
  // The reply gives count, first and last as 300, 100 and 400. That range spans 301 numbers, so a
  // total of 300 must come from the server's count and not from last - first + 1.
  EXPECT_EQ(s.conn->TotalArticles(), 300);
  EXPECT_EQ(s.conn->FirstArticle(), 100);
  EXPECT_EQ(s.conn->LastArticle(), 400);
  EXPECT_TRUE(s.End().empty());
}

// A refused GROUP leaves the earlier selection in place: LastArticle still answers 25 from
// test.one, and NEXT still works. Response is not cleared by the later success, so it explains a
// failure only when read right after a call that returned false.
TEST(ConnGroup, ARefusedGroupIsRecordedAndKeptAfterALaterSuccess) {
  ConnSession s;
  s.InGroup()
      .Expect("GROUP no.such").Reply("411 no such group")
      .Expect("NEXT").Reply("223 2 <b@x> next")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_FALSE(s.conn->SetNewsgroup("no.such"));
  EXPECT_EQ(s.conn->Response(), "411 no such group");
  EXPECT_EQ(s.conn->LastArticle(), 25);
  EXPECT_TRUE(s.conn->NextArticle());
  EXPECT_EQ(s.conn->Response(), "411 no such group");
  EXPECT_TRUE(s.End().empty());
}

// The script mirrors the calls one for one, after the greeting and GROUP exchange that InGroup
// already supplies. Both ends of the group, 422 and 421, return false without touching Response,
// while the unexpected 500 returns false and is recorded.
TEST(ConnGroup, WalkingAndRefreshingTalkToTheSelectedGroup) {
  ConnSession s;
  s.InGroup()
      .Expect("NEXT").Reply("223 2 <b@x> next")
      .Expect("LAST").Reply("223 1 <a@x> last")
      .Expect("LAST").Reply("422 no previous article")
      .Expect("STAT").Reply("223 1 <a@x> status")
      .Expect("NEXT").Reply("421 no next article")
      .Expect("GROUP test.one").Reply("211 30 3 32 test.one")
      .Expect("NEXT").Reply("500 what")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.conn->NextArticle());
  EXPECT_TRUE(s.conn->PreviousArticle());
  EXPECT_FALSE(s.conn->PreviousArticle());
  // The number comes from a STAT round trip, not from a local counter; the failed LAST before it
  // left the server on article 1.
  EXPECT_EQ(s.conn->CurrentArticle(), 1);
  EXPECT_FALSE(s.conn->NextArticle());
  EXPECT_EQ(s.conn->Response(), "");  // the ends of the group are no failures
  // Unlike selecting the same name again, a refresh does send GROUP. The new 30, 3 and 32 replace
  // the 25, 1 and 25 of the first selection.
  EXPECT_TRUE(s.conn->UpdateGroupInfo());
  EXPECT_EQ(s.conn->TotalArticles(), 30);
  EXPECT_EQ(s.conn->FirstArticle(), 3);
  EXPECT_EQ(s.conn->LastArticle(), 32);
  EXPECT_FALSE(s.conn->NextArticle());
  EXPECT_EQ(s.conn->Response(), "500 what");
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroup, WithoutAGroupWalkingIsRecordedAsNotSelected) {
  TConn conn;
  EXPECT_EQ(conn.CurrentArticle(), 0);
  EXPECT_EQ(conn.Response(), "Newsgroup has not been selected");
  // Each member gets a fresh object because Response persists: on a shared one, the text left by
  // the previous call would satisfy the check.
  for (bool (TConn::*member)() : {&TConn::NextArticle, &TConn::PreviousArticle}) {
    TConn fresh;
    EXPECT_FALSE((fresh.*member)());
    EXPECT_EQ(fresh.Response(), "Newsgroup has not been selected");
  }
}

// The listing serves to open a connection without selecting a group. UpdateGroupInfo then sends
// GROUP with no name and leaves the refusal to the server, whereas NextArticle and PreviousArticle
// refuse locally when no group is selected.
TEST(ConnGroup, UpdateWithoutAGroupSendsAnEmptyGroupAndRecordsTheRefusal) {
  ConnSession s;
  s.Greeted()
      .Expect("LIST").Reply("215 list follows").Reply(".")
      .Expect("GROUP").Reply("501 no group name")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  ASSERT_TRUE(s.conn->GetAllNewsgroups(""));
  EXPECT_FALSE(s.conn->UpdateGroupInfo());
  EXPECT_EQ(s.conn->Response(), "501 no group name");
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroup, AfterATimeOutClosedTheConnectionMembersNeedAConnection) {
  ConnSession s;
  s.InGroup().Expect("NEXT").Stall(2500).ExpectClose()
      .Accept().Reply("200 fake ready").Expect("GROUP test.one").Reply("211 26 1 26 test.one")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.conn->SetTimeOut(1);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_FALSE(s.conn->NextArticle());
  EXPECT_EQ(s.conn->Response(), "Operation timed out");
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_EQ(s.conn->CurrentArticle(), 0);
  EXPECT_EQ(s.conn->Response(), "You have to connect to the server first");
  for (bool (TConn::*member)() : {&TConn::NextArticle, &TConn::PreviousArticle, &TConn::UpdateGroupInfo}) {
    EXPECT_FALSE((s.conn.get()->*member)());
    EXPECT_EQ(s.conn->Response(), "You have to connect to the server first");
  }
  const std::string notConnected = "You have to connect to the server first";
  EXPECT_FALSE(s.conn->GetArticleByNumber(3));
  EXPECT_EQ(s.conn->Response(), notConnected);
  EXPECT_FALSE(s.conn->GetArticle("3"));
  EXPECT_EQ(s.conn->Response(), notConnected);
  EXPECT_FALSE(s.conn->GetArticleByID("<a@example.com>"));
  EXPECT_EQ(s.conn->Response(), notConnected);
  EXPECT_FALSE(s.conn->GetArticleHeaders());
  EXPECT_EQ(s.conn->Response(), notConnected);
  EXPECT_EQ(test::MessageOf<Exception>([&] { s.conn->GetNextArticleHeaders(10); }), notConnected);
  // Without a connection no group is selected: the same group connects anew
  // (and waits for the server to finish its stall).
  s.conn->SetTimeOut(10);
  EXPECT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.conn->Connected());
  EXPECT_EQ(s.conn->TotalArticles(), 26);
  EXPECT_TRUE(s.End().empty());
}

// The server drops the idle connection after GROUP: the next call fails at
// once (the reset of the command sent into it, or its end), not after
// TimeOut, and selecting the same group then connects and selects it again.
TEST(ConnGroup, ADroppedConnectionFailsTheNextCallAtOnceAndTheGroupConnectsAnew) {
  ConnSession s;
  s.InGroup().CloseConnection()
      .Accept().Reply("200 fake ready").Expect("GROUP test.one").Reply("211 26 1 26 test.one")
      .Expect("NEXT").Reply("223 2 <b@x> next")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.conn->SetTimeOut(30);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_FALSE(s.conn->GetArticleByNumber(3));
  EXPECT_THAT(s.conn->Response(),
              ::testing::AnyOf("Connection closed by the server", "[10054] Connection reset by peer"));
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.conn->Connected());
  EXPECT_EQ(s.conn->TotalArticles(), 26);
  EXPECT_TRUE(s.conn->NextArticle());
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroup, AGroupNameWithALineBreakIsRefusedBeforeAnythingIsSent) {
  ConnSession s;
  s.Start();
  // CR and LF are refused together and singly. Sent as it stands, the first name would put two
  // command lines on the wire.
  for (const char* name : {"test.one\r\nQUIT", "a\rb", "a\nb"}) {
    EXPECT_FALSE(s.conn->SetNewsgroup(name));
    EXPECT_EQ(s.conn->Response(), "A command line must not contain CR or LF");
  }
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.End().empty());
  // The script never accepts a client, so an empty record together with Connected being false
  // shows that the name is checked before connecting.
  EXPECT_TRUE(s.server.Received().empty());
}

// The flag decides both what the script expects after the 480 and what NextArticle must return.
struct CredentialCase {
  const char* name;
  std::string user, password;
  bool answersAuthenticationDemand;
};

class ConnCredentials : public ::testing::TestWithParam<CredentialCase> {};

// With credentials set, a 480 demand is answered with AUTHINFO and the command
// sent again; without them the demand is the failure.
TEST_P(ConnCredentials, SwitchAuthenticationByUserNameOrPassword) {
  const CredentialCase& c = GetParam();
  ConnSession s;
  auto& script = s.Greeted();
  // A user name causes a login straight after the greeting, before GROUP. With a password alone
  // there is no early login, and AUTHINFO appears only once the server demands it.
  if (!c.user.empty()) script.Expect("AUTHINFO USER " + c.user).Reply("381 more");
  if (!c.user.empty() && !c.password.empty()) script.Expect("AUTHINFO PASS " + c.password).Reply("281 ok");
  script.Expect("GROUP test.one").Reply("211 25 1 25 test.one").Expect("NEXT").Reply("480 authenticate");
  if (c.answersAuthenticationDemand) {
    // For the case with a password only, the dialogue is NEXT, 480, AUTHINFO USER without a name,
    // AUTHINFO PASS secret, and NEXT again. With both set, the same login is simply sent a second
    // time.
    script.Expect(c.user.empty() ? "AUTHINFO USER" : "AUTHINFO USER " + c.user).Reply("381 more")
        .Expect("AUTHINFO PASS " + c.password).Reply("281 ok")
        .Expect("NEXT").Reply("223 2 <b@x> next");
  }
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  // The order of the setters matters. A user name is set first and replaced last, so the empty
  // cases test clearing it: authentication must stay on while a password remains and go off once
  // both are empty.
  s.conn->SetUserName("someone");
  s.conn->SetPassword(c.password);
  s.conn->SetUserName(c.user);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_EQ(s.conn->NextArticle(), c.answersAuthenticationDemand);
  EXPECT_EQ(s.conn->Response(), c.answersAuthenticationDemand ? "" : "480 authenticate");
  EXPECT_TRUE(s.End().empty());
}

// GoogleTest appends each name to the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnCredentials,
    ::testing::Values(CredentialCase{"UserAndPassword", "reader", "secret", true},
                    CredentialCase{"PasswordOnlyKeepsItOn", "", "secret", true},
                    CredentialCase{"BothClearedTurnItOff", "", "", false}),
    [](const ::testing::TestParamInfo<CredentialCase>& info) { return info.param.name; });

TEST(ConnLifecycle, DestroyingAnObjectThatNeverConnectedSendsNothing) {
  ConnSession s;
  s.Start();
  EXPECT_TRUE(s.End().empty());
  EXPECT_TRUE(s.server.Received().empty());
}

// The log is read only after End, because the QUIT exchange happens while conn is being destroyed.
TEST(ConnLifecycle, DestroyingAConnectedObjectSaysQuitAndTheLogEndsWithIt) {
  test::TempDir dir;
  ConnSession s;
  s.InGroup().Expect("QUIT").Reply("205 bye").ExpectClose();
  s.Start();
  s.conn->SetNNTPLog(dir.File("session.log"));
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.End().empty());
  const std::string log = dir.Read("session.log");
  EXPECT_NE(log.find("GROUP test.one"), std::string::npos);
  EXPECT_TRUE(log.ends_with("QUIT\r\n205 bye\r\n")) << log;
}

// A destructor has no way to return a failure, so the 500 given to QUIT appears only as the last
// line of the log.
TEST(ConnLifecycle, AFailingGoodbyeIsSwallowedAndTheLogStillWritten) {
  test::TempDir dir;
  ConnSession s;
  s.InGroup().Expect("QUIT").Reply("500 not now").ExpectClose();
  s.Start();
  s.conn->SetNNTPLog(dir.File("session.log"));
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.End().empty());
  EXPECT_TRUE(dir.Read("session.log").ends_with("QUIT\r\n500 not now\r\n"));
}

// A busy server refuses the greeting and hangs up: the call fails at once with
// its line, no connection is left, and the release has no goodbye to wait for.
TEST(ConnLifecycle, ARefusedGreetingThenACloseLeavesNothingToWaitFor) {
  test::TempDir dir;
  ConnSession s;
  s.server.Accept().Reply("400 too many connections").CloseConnection();
  s.Start();
  s.conn->SetNNTPLog(dir.File("session.log"));
  EXPECT_FALSE(s.conn->SetNewsgroup("test.one"));
  EXPECT_EQ(s.conn->Response(), "400 too many connections");
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_TRUE(s.End().empty());
  EXPECT_EQ(dir.Read("session.log"), "400 too many connections\r\n");
}

// The server hangs up right after answering GROUP, so the QUIT sent on destruction has no one to
// answer it. End must still return normally.
TEST(ConnLifecycle, AGoodbyeIntoAClosedConnectionIsSwallowed) {
  ConnSession s;
  s.InGroup().CloseConnection();
  s.Start();
  s.conn->SetTimeOut(2);
  ASSERT_TRUE(s.conn->SetNewsgroup("test.one"));
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
