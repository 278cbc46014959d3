#include "nntp/NNTP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FakeClientSession.h"
#include "FakeServer.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::FakeServer;

using test::MessageOf;

// A client of the fake server that counts its group selections.
struct Session : test::FakeClientSession {
  int groupEvents = 0;

  Session() {
    // The handler keeps a pointer to this Session, so the object must stay where it was built.
    client->OnGroupSelected = [this](TskSocket&) { ++groupEvents; };
  }
};

TEST(NNTPSession, GreetingsTwoHundredAndTwoHundredOneAreAccepted) {
  for (const char* greeting : {"200 posting ok", "201 no posting"}) {
    // Each greeting gets a new Session, because the greeting comes once at the start of a
    // connection.
    Session s;
    s.Greeted(greeting).Expect("GROUP test.one").Reply("211 3 1 3 test.one").Expect("QUIT").Reply("205 bye");
    s.Start();
    s.client->SetNewsGroup("test.one");
    // SetNewsGroup connects by itself, and LastReply then holds the whole line that answered
    // GROUP, not the greeting.
    EXPECT_EQ(s.client->LastReply, "211 3 1 3 test.one");
    EXPECT_TRUE(s.End().empty()) << greeting;
  }
}

TEST(NNTPSession, AnyOtherGreetingFailsWithTheGreetingLineAndCloses) {
  Session s;
  s.Greeted("400 service unavailable").ExpectClose()
      .Accept().Reply("200 ready now").Expect("GROUP test.one").Reply("211 3 1 3 test.one")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->SetNewsGroup("test.one"); }), "400 service unavailable");
  EXPECT_FALSE(s.client->Connected());
  EXPECT_EQ(s.client->NewsGroup(), "");
  // The next connecting call starts a new session.
  s.client->SetNewsGroup("test.one");
  EXPECT_EQ(s.client->LastNumber(), 3);
  EXPECT_TRUE(s.End().empty());
}

// A busy server refuses and hangs up; nothing waits on the closed connection,
// and destruction has nothing to say goodbye to.
TEST(NNTPSession, ARefusedGreetingThenACloseLeavesNoConnection) {
  Session s;
  s.client->TnxMailBase::SetTimeOut(30);
  s.client->LogFileName = "unused";
  s.Greeted("400 too many connections").CloseConnection();
  s.Start();
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->SetNewsGroup("test.one"); }), "400 too many connections");
  EXPECT_FALSE(s.client->Connected());
  EXPECT_EQ(s.client->LogLines, std::vector<std::string>{"400 too many connections"});
  s.client->LogFileName.clear();
  EXPECT_TRUE(s.End().empty());
}

// A server that closes before it greets: the greeting's wait ends at once.
TEST(NNTPSession, AServerClosingBeforeItsGreetingFailsAtOnce) {
  Session s;
  s.client->TnxMailBase::SetTimeOut(30);
  s.server.Accept().CloseConnection();
  s.Start();
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SetNewsGroup("test.one"); }), "Connection closed by the server");
  EXPECT_FALSE(s.client->Connected());
  EXPECT_TRUE(s.End().empty());
}

struct GroupCase {
  const char* name;
  // The whole reply line. The words after the code are read as count, first and last, in that
  // order.
  std::string reply;
  std::int32_t count, first, last;
};

class NNTPGroupReply : public testing::TestWithParam<GroupCase> {};

TEST_P(NNTPGroupReply, SetsTheCountersFromTheWords) {
  Session s;
  s.Greeted().Expect("GROUP comp.test").Reply(GetParam().reply).Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("comp.test");
  EXPECT_EQ(s.client->ArticleCount(), GetParam().count);
  EXPECT_EQ(s.client->FirstNumber(), GetParam().first);
  EXPECT_EQ(s.client->LastNumber(), GetParam().last);
  // Selecting a group puts the client on its first article, while the batch position goes to -1
  // because no headers have been read yet.
  EXPECT_EQ(s.client->CurrentNumber(), GetParam().first);
  EXPECT_EQ(s.client->BatchPosition(), -1);
  EXPECT_EQ(s.client->NewsGroup(), "comp.test");
  EXPECT_EQ(s.groupEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

// Each word is read on its own, and a missing or non-numeric one gives -1 without an error: "211
// many 1 x" gives -1, 1, -1. The count is taken as the server sends it, so 300 stands although 100
// to 400 spans 301 numbers. The group's name comes from the caller, so a reply without it changes
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, NNTPGroupReply,
                         testing::Values(GroupCase{"Full", "211 300 100 400 comp.test", 300, 100, 400},
                                         GroupCase{"NoName", "211 300 100 400", 300, 100, 400},
                                         GroupCase{"TwoWordsMissing", "211 5", 5, -1, -1},
                                         GroupCase{"CodeOnly", "211", -1, -1, -1},
                                         GroupCase{"NotNumbers", "211 many 1 x comp.test", -1, 1, -1}),
                         [](const testing::TestParamInfo<GroupCase>& info) { return info.param.name; });

// Counters outside 0 .. 2^31-1 would read as other numbers (-1 for 2^31) or
// be sent back as article numbers.
struct ReplyCase {
  const char* name;
  std::string reply;
};

class NNTPGroupCounterOutOfRange : public testing::TestWithParam<ReplyCase> {};

TEST_P(NNTPGroupCounterOutOfRange, FailsWithTheReplyLineAndKeepsTheOldGroup) {
  const std::string reply = GetParam().reply;
  Session s;
  s.Greeted()
      .Expect("GROUP test.one").Reply("211 3 1 3 test.one")
      .Expect("GROUP comp.test").Reply(reply)
      .Expect("GROUP test.one").Reply(reply)
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  auto& c = *s.client;
  c.SetNewsGroup("test.one");
  EXPECT_EQ(MessageOf<EServerError>([&] { c.SetNewsGroup("comp.test"); }), reply);
  EXPECT_EQ(c.NewsGroup(), "test.one");
  EXPECT_EQ(MessageOf<EServerError>([&] { c.RefreshGroup(); }), reply);
  EXPECT_EQ(c.ArticleCount(), 3);
  EXPECT_EQ(c.FirstNumber(), 1);
  EXPECT_EQ(c.LastNumber(), 3);
  EXPECT_EQ(c.CurrentNumber(), 1);
  EXPECT_EQ(s.groupEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPGroupCounterOutOfRange,
    testing::Values(ReplyCase{"LastPast31Bits", "211 2147483648 1 2147483648 comp.test"},
                    ReplyCase{"CountPast31Bits", "211 2147483648 1 5 comp.test"},
                    ReplyCase{"AllTwoToThe63", "211 9223372036854775808 9223372036854775808 9223372036854775808 comp.test"},
                    ReplyCase{"NegativeNumbers", "211 5 -10 -6 comp.test"},
                    ReplyCase{"NegativeCount", "211 -1 1 5 comp.test"},
                    ReplyCase{"HugeFirst", "211 5 99999999999999999999 5 comp.test"}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(NNTPGroup, TheLargestCountersFit) {
  Session s;
  s.Greeted().Expect("GROUP g").Reply("211 2147483647 2147483647 2147483647 g").Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  EXPECT_EQ(s.client->ArticleCount(), 2147483647);
  EXPECT_EQ(s.client->FirstNumber(), 2147483647);
  EXPECT_EQ(s.client->LastNumber(), 2147483647);
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroup, ARefusedGroupKeepsTheOldGroupAndCounters) {
  Session s;
  s.Greeted()
      .Expect("GROUP test.one").Reply("211 3 1 3 test.one")
      .Expect("GROUP no.such").Reply("411 no such group")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("test.one");
  // The new name and counters may be stored only after a 211. Stored earlier, they would describe
  // a group the server never selected.
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->SetNewsGroup("no.such"); }), "411 no such group");
  EXPECT_EQ(s.client->NewsGroup(), "test.one");
  EXPECT_EQ(s.client->LastNumber(), 3);
  // The one event belongs to test.one; a refused selection fires none.
  EXPECT_EQ(s.groupEvents, 1);
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroup, TheSameNameInAnyCaseSendsNothing) {
  Session s;
  s.Greeted().Expect("GROUP Test.One").Reply("211 3 1 3 test.one").Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("Test.One");
  // Names are compared without regard to case, and a match returns before anything is sent. The
  // spelling first selected is kept.
  s.client->SetNewsGroup("test.one");
  s.client->SetNewsGroup("TEST.ONE");
  EXPECT_EQ(s.groupEvents, 1);
  EXPECT_EQ(s.client->NewsGroup(), "Test.One");
  EXPECT_TRUE(s.End().empty());
  TnxNNTP idle;
  // A new client's group name is empty, so the empty name counts as no change and does not even
  // connect.
  EXPECT_NO_THROW(idle.SetNewsGroup(""));
  EXPECT_FALSE(idle.Connected());
}

// Before GROUP the replies to the credentials are not judged: the password follows even a 502 to
// the user name, and GROUP follows even a 482. The reply to GROUP alone decides the outcome.
// RetrieveNewsGroupList is stricter, as its tests below show.
TEST(NNTPGroup, AUserNameSendsCredentialsBeforeGroupWhateverTheReplies) {
  Session s;
  s.client->Username = "reader";
  s.client->Password = "secret";
  s.Greeted()
      .Expect("AUTHINFO USER reader").Reply("502 not now")
      .Expect("AUTHINFO PASS secret").Reply("482 no")
      .Expect("GROUP test.two").Reply("211 0 1 0 test.two")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("test.two");
  EXPECT_EQ(s.client->NewsGroup(), "test.two");
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroup, RefreshGroupResetsTheCurrentArticleWithoutAnEvent) {
  Session s;
  s.Greeted()
      .Expect("GROUP g").Reply("211 3 1 3 g")
      .Expect("STAT 3").Reply("223 3 <c@x> article")
      .Expect("GROUP g").Reply("211 4 1 4 g")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  // Moves off the first article, so that the return to 1 below can only come from the refresh.
  s.client->SelectArticle(3);
  // Sends GROUP again for the same name, which SetNewsGroup would skip. The counters are read
  // anew, with last going from 3 to 4, but the event count stays at 1.
  s.client->RefreshGroup();
  EXPECT_EQ(s.client->CurrentNumber(), 1);
  EXPECT_EQ(s.client->LastNumber(), 4);
  EXPECT_EQ(s.groupEvents, 1);
  EXPECT_TRUE(s.End().empty());
  TnxNNTP idle;
  // Unlike SetNewsGroup, RefreshGroup does not open a connection.
  EXPECT_EQ(MessageOf<ESocketError>([&] { idle.RefreshGroup(); }), "You have to connect to the server first");
}

TEST(NNTPNavigation, StatNextAndLastFollowTheServer) {
  Session s;
  s.Greeted()
      .Expect("GROUP g").Reply("211 3 10 12 g")
      .Expect("STAT 11").Reply("223 11 <b@x> status")
      .Expect("NEXT").Reply("223 12 <c@x> next")
      .Expect("NEXT").Reply("421 no next article")
      .Expect("LAST").Reply("223 11 <b@x> last")
      .Expect("LAST").Reply("223 10 <a@x> last")
      .Expect("LAST").Reply("422 no previous article")
      .Expect("STAT").Reply("223 10 <a@x> current")
      .Expect("STAT 99").Reply("423 no such article number")
      .Expect("NEXT").Reply("412 no group")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  auto& c = *s.client;
  c.SetNewsGroup("g");
  c.SelectArticle(11);
  EXPECT_EQ(c.CurrentNumber(), 11);
  EXPECT_TRUE(c.MoveNext());
  EXPECT_EQ(c.CurrentNumber(), 12);
  // 421 to NEXT and 422 to LAST mean the end of the group. They return false and leave the number
  // alone, while other refusals such as 412 raise.
  EXPECT_FALSE(c.MoveNext());
  EXPECT_EQ(c.CurrentNumber(), 12);
  EXPECT_TRUE(c.MovePrevious());
  EXPECT_TRUE(c.MovePrevious());
  EXPECT_FALSE(c.MovePrevious());
  EXPECT_EQ(c.CurrentNumber(), 10);
  // STAT without a number asks for the server's own position and does not move it.
  EXPECT_EQ(c.QueryCurrentArticle(), 10);
  EXPECT_EQ(MessageOf<EServerError>([&] { c.SelectArticle(99); }), "423 no such article number");
  // The number changes only on a 223, so after the failed STAT 99 the client still agrees with the
  // server on 10.
  EXPECT_EQ(c.CurrentNumber(), 10);
  EXPECT_EQ(MessageOf<EServerError>([&] { c.MoveNext(); }), "412 no group");
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPNavigation, ANegativeNumberIsRefusedBeforeAnythingIsSent) {
  Session s;
  s.Greeted().Expect("GROUP g").Reply("211 3 10 12 g").Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SelectArticle(-10); }), "Article number out of range: -10");
  EXPECT_EQ(s.client->CurrentNumber(), 10);
  EXPECT_TRUE(s.End().empty());
}

struct StuckMoveCase {
  const char* name;
  const char* command;
  std::string reply;
  std::string error;
};

class NNTPMoveThatDoesNotMove : public testing::TestWithParam<StuckMoveCase> {};

TEST_P(NNTPMoveThatDoesNotMove, FailsAndKeepsTheCurrentArticle) {
  const StuckMoveCase& c = GetParam();
  Session s;
  s.Greeted()
      .Expect("GROUP g").Reply("211 3 10 12 g")
      .Expect("STAT 11").Reply("223 11 <b@x> status")
      .Expect(c.command).Reply(c.reply)
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  s.client->SelectArticle(11);
  const bool next = std::string(c.command) == "NEXT";
  EXPECT_EQ(MessageOf<EServerError>([&] { next ? s.client->MoveNext() : s.client->MovePrevious(); }), c.error);
  EXPECT_EQ(s.client->CurrentNumber(), 11);
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPMoveThatDoesNotMove,
    testing::Values(
        StuckMoveCase{"NextStays", "NEXT", "223 11 <b@x> next", "NEXT did not move on: 223 11 <b@x> next"},
        StuckMoveCase{"NextGoesBack", "NEXT", "223 10 <a@x> next", "NEXT did not move on: 223 10 <a@x> next"},
        StuckMoveCase{"NextWithoutNumber", "NEXT", "223 x <c@x> next", "NEXT did not move on: 223 x <c@x> next"},
        StuckMoveCase{"NextNegative", "NEXT", "223 -12 <c@x> next", "NEXT did not move on: 223 -12 <c@x> next"},
        StuckMoveCase{"LastStays", "LAST", "223 11 <b@x> last", "LAST did not move back: 223 11 <b@x> last"},
        StuckMoveCase{"LastGoesOn", "LAST", "223 12 <c@x> last", "LAST did not move back: 223 12 <c@x> last"},
        StuckMoveCase{"LastNegative", "LAST", "223 -1 <c@x> last", "LAST did not move back: 223 -1 <c@x> last"}),
    [](const testing::TestParamInfo<StuckMoveCase>& info) { return info.param.name; });

TEST(NNTPNavigation, AnArticleFetchedByNumberBecomesTheCurrentOne) {
  Session s;
  TnxArticle article;
  s.client->SetArticle(&article);
  s.Greeted()
      .Expect("GROUP g").Reply("211 30 1 30 g")
      .Expect("STAT 20").Reply("223 20 <t@x> status")
      .Expect("HEAD 5").Reply("221 5 <f@x> head").Reply("Subject: five").Reply(".")
      .Expect("ARTICLE 5").Reply("220 5 <f@x> article").Reply("Subject: five").Reply("").Reply("body").Reply(".")
      .Expect("NEXT").Reply("223 6 <s@x> next")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  s.client->SelectArticle(20);
  s.client->RetrieveArticle("5");
  EXPECT_EQ(s.client->CurrentNumber(), 5);
  EXPECT_TRUE(s.client->MoveNext());
  EXPECT_EQ(s.client->CurrentNumber(), 6);
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPNavigation, EveryMoveNeedsAGroupAndSendsNothingWithout) {
  TnxNNTP client;
  const std::string text = "Newsgroup has not been selected";
  std::vector<std::string> errors;
  // Each refused call reports its text to OnError as well as raising it, hence four entries.
  client.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
  // The check for a group comes before any attempt to connect. This client has no Server, yet the
  // message is about the newsgroup.
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.SelectArticle(1); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.QueryCurrentArticle(); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.MoveNext(); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.MovePrevious(); }), text);
  EXPECT_EQ(errors.size(), 4u);
}

TEST(NNTPAuthentication, A480IsAnsweredAndTheCommandSentAgain) {
  Session s;
  // Allows the client to answer a 480 with its credentials. Without it the 480 itself is raised,
  // as the failure cases below show.
  s.client->Authenticate = true;
  s.Greeted()
      .Expect("GROUP g").Reply("211 3 1 3 g")
      .Expect("STAT 2").Reply("480 authentication required")
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("STAT 2").Reply("223 2 <b@x> status")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  // Set after the group is selected on purpose: with a user name already present, the credentials
  // would go out before GROUP and not in answer to the 480.
  s.client->Username = "reader";
  s.client->Password = "secret";
  s.client->SelectArticle(2);
  // The number comes from the reply to the second STAT 2; the caller sees nothing of the login in
  // between.
  EXPECT_EQ(s.client->CurrentNumber(), 2);
  EXPECT_TRUE(s.End().empty());
}

struct AuthFailureCase {
  const char* name;
  bool authenticate;
  // Command and reply pairs added to the script between the 480 and QUIT. Empty when the client
  // must not answer.
  std::vector<std::pair<std::string, std::string>> exchange;  // after STAT 2
  std::string message;
};

class NNTPAuthenticationFailure : public testing::TestWithParam<AuthFailureCase> {};

TEST_P(NNTPAuthenticationFailure, FailsWithTheLastReply) {
  Session s;
  s.client->Authenticate = GetParam().authenticate;
  // The user name is there from the start, so a first login goes out before GROUP. Its 481 is
  // ignored, and only the login after the 480 can fail the call.
  s.client->Username = "reader";
  s.client->Password = "wrong";
  auto& script = s.Greeted()
                     .Expect("AUTHINFO USER reader").Reply("381 more")
                     .Expect("AUTHINFO PASS wrong").Reply("481 rejected")
                     .Expect("GROUP g").Reply("211 3 1 3 g")
                     .Expect("STAT 2").Reply("480 authentication required");
  for (const auto& [command, reply] : GetParam().exchange) script.Expect(command).Reply(reply);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  // The message is that of the last reply received, so a failed login hides the 480 that caused
  // it.
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->SelectArticle(2); }), GetParam().message);
  EXPECT_TRUE(s.End().empty());
}

// In answer to a 480 each step must succeed before the next: a refused user name stops the
// password, and a refused password stops the repeated STAT 2. This differs from the login before
// GROUP, which goes on whatever the replies.
INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPAuthenticationFailure,
    testing::Values(AuthFailureCase{"NotAllowedToAnswer", false, {}, "480 authentication required"},
                    AuthFailureCase{"UserRefused",
                                    true,
                                    {{"AUTHINFO USER reader", "482 unknown user"}},
                                    "482 unknown user"},
                    AuthFailureCase{"PasswordRefused",
                                    true,
                                    {{"AUTHINFO USER reader", "381 more"}, {"AUTHINFO PASS wrong", "481 rejected"}},
                                    "481 rejected"}),
    [](const testing::TestParamInfo<AuthFailureCase>& info) { return info.param.name; });

// A line break inside an argument would end the command early and make the server read the rest as
// another command. The test tries the group name, a raw command, the user name and the password in
// turn.
TEST(NNTPSafety, LineBreaksInArgumentsAreRefusedBeforeAnythingIsSent) {
  Session s;
  s.Greeted().Expect("GROUP g").Reply("211 3 1 3 g").Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  const std::string text = "A command line must not contain CR or LF";
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SetNewsGroup("evil\r\nPOST"); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SendCommand("STAT 1\nQUIT"); }), text);
  s.client->Authenticate = true;
  s.client->Username = "reader\rQUIT";
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SetNewsGroup("other"); }), text);
  // The command itself is valid, but with Authenticate set a 480 would call for the user name, so
  // the credentials are checked before the command goes out.
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SendCommand("STAT 1"); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->RetrieveNewsGroupList(); }), text);
  s.client->Username = "reader";
  s.client->Password = "pw\r\nQUIT";
  // The user name is valid again, yet not even AUTHINFO USER is sent: both credentials are checked
  // before the first of them goes out.
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SetNewsGroup("other"); }), text);
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->SendCommand("STAT 1"); }), text);
  EXPECT_EQ(s.client->NewsGroup(), "g");
  // Proves that the refusals came before sending. The server has seen nothing beyond the first
  // selection.
  EXPECT_EQ(s.server.Received(), std::vector<std::string>{"GROUP g"});
  // Commands are refused while the password holds a line break, and the script still expects QUIT.
  s.client->Password.clear();
  EXPECT_TRUE(s.End().empty());
}

using test::ReadFile;

TEST(NNTPLog, TheSessionLogShowsTheDialogueWithoutThePassword) {
  const test::TempDir dir;
  const std::string path = dir.File("session.log");
  Session s;
  s.client->LogFileName = path;
  s.client->Username = "reader";
  s.client->Password = "secret";
  s.client->Authenticate = true;
  s.Greeted()
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("GROUP test.one").Reply("211 3 1 3 test.one")
      .Expect("NEXT").Reply("480 again")
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("NEXT").Reply("223 2 <b@x> next")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("test.one");
  s.client->MoveNext();
  // End comes before the file is read, because the expected log includes QUIT and its reply.
  EXPECT_TRUE(s.End().empty());
  // The password is missing from both logins, the one before GROUP and the one that answers the
  // 480. NEXT appears twice because it is sent again after the second login.
  EXPECT_EQ(ReadFile(path),
            "200 fake ready\r\nAUTHINFO USER reader\r\n381 more\r\nAUTHINFO PASS\r\n281 ok\r\n"
            "GROUP test.one\r\n211 3 1 3 test.one\r\nNEXT\r\n480 again\r\nAUTHINFO USER reader\r\n381 more\r\n"
            "AUTHINFO PASS\r\n281 ok\r\nNEXT\r\n223 2 <b@x> next\r\nQUIT\r\n205 bye\r\n");
  std::filesystem::remove(path);
}

TEST(NNTPTimeOut, ATimeOutClosesAndTheNextGroupConnectsAnew) {
  Session s;
  s.client->TnxMailBase::SetTimeOut(1);
  s.Greeted()
      .Expect("GROUP a").Reply("211 1 1 1 a")
      .Expect("NEXT").Stall(1500)
      .Accept().Reply("200 again")
      .Expect("GROUP b").Reply("211 2 1 2 b")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("a");
  EXPECT_EQ(MessageOf<ETimedOutError>([&] { s.client->MoveNext(); }), "Operation timed out");
  EXPECT_FALSE(s.client->Connected());
  EXPECT_EQ(s.client->NewsGroup(), "a");
  s.client->SetNewsGroup("b");
  EXPECT_EQ(s.client->LastNumber(), 2);
  EXPECT_TRUE(s.End().empty());
}

// Without a connection no group is selected: the same name connects and sends
// GROUP again, so a success always means a selected group.
TEST(NNTPSession, TheSameGroupAfterTheConnectionEndedConnectsAnew) {
  Session s;
  s.client->TnxMailBase::SetTimeOut(30);
  s.Greeted()
      .Expect("GROUP a").Reply("211 1 1 1 a")
      .CloseConnection()
      .Accept().Reply("200 again")
      .Expect("GROUP A").Reply("211 5 1 5 a")
      .Expect("NEXT").Reply("223 2 <b@x> next")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("a");
  // The server dropped the idle connection: the next command fails at once
  // (the reset of a command sent into the closed connection, or its end).
  const std::string failure = MessageOf<ESocketError>([&] { s.client->MoveNext(); });
  EXPECT_TRUE(failure == "Connection closed by the server" || failure == "[10054] Connection reset by peer") << failure;
  EXPECT_FALSE(s.client->Connected());
  s.client->SetNewsGroup("A");
  EXPECT_EQ(s.client->LastNumber(), 5);
  EXPECT_TRUE(s.client->MoveNext());
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroupList, ListFillsTheGroupListBetweenTheEvents) {
  Session s;
  std::vector<std::string> events;
  // The first event fires after the old list has been emptied, so it sees 0 although a stale
  // record was added before.
  s.client->OnRetrievingNewsGroupList = [&](TskSocket&) {
    events.push_back("retrieving " + std::to_string(s.client->GroupList().Count()));
  };
  s.client->OnNewsGroupListRetrieved = [&](TskSocket&) {
    // Three groups and the closing dot line make 4.
    events.push_back("retrieved " + std::to_string(s.client->GroupList().Count()));
  };
  s.client->GroupList().Add({1, 1, 'y', "stale"});
  s.Greeted()
      .Expect("LIST").Reply("215 list follows").Send("comp.test 120 100 y\r\nmisc.empty 0 1 n\r\n..dotted 5 5 m\r\n.\r\n")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->RetrieveNewsGroupList();
  EXPECT_EQ(events, (std::vector<std::string>{"retrieving 0", "retrieved 4"}));
  const auto& list = s.client->GroupList();
  // The server sends the last number before the first, while the record holds first and then last:
  // "120 100" becomes 100, 120.
  EXPECT_EQ(list.Items(0), (TnxNewsgroup{100, 120, 'y', "comp.test"}));
  EXPECT_EQ(list.Items(1), (TnxNewsgroup{1, 0, 'n', "misc.empty"}));
  // A line that begins with a dot arrives with a second one in front, which is taken off, so
  // "..dotted" becomes ".dotted".
  EXPECT_EQ(list.Items(2), (TnxNewsgroup{5, 5, 'm', ".dotted"}));
  // The lone dot that ends the reply is stored as a record of its own, so code that goes through
  // the list meets it last.
  EXPECT_EQ(list.Items(3), (TnxNewsgroup{-1, -1, '\0', "."}));
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroupList, RefusalsOfListAndOfThePasswordRaise) {
  {
    Session s;
    s.Greeted().Expect("LIST").Reply("503 program fault").Expect("QUIT").Reply("205 bye");
    s.Start();
    EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveNewsGroupList(); }), "503 program fault");
    EXPECT_TRUE(s.End().empty());
  }
  {
    Session s;
    s.client->Username = "reader";
    s.client->Password = "wrong";
    s.client->GroupList().Add({1, 1, 'y', "kept"});
    s.Greeted()
        .Expect("AUTHINFO USER reader").Reply("381 more")
        .Expect("AUTHINFO PASS wrong").Reply("502 permission denied")
        .Expect("QUIT").Reply("205 bye");
    s.Start();
    // Here a refused password raises, where SetNewsGroup would go on to its command. LIST is never
    // sent.
    EXPECT_EQ(MessageOf<EServerError>([&] { s.client->RetrieveNewsGroupList(); }), "502 permission denied");
    // The old list is emptied only once the login has passed, so a failed login leaves its one
    // record in place.
    EXPECT_EQ(s.client->GroupList().Count(), 1);
    EXPECT_TRUE(s.End().empty());
  }
}

// The list request logs in again even on a session that is already authenticated. The 502 to the
// user name does not ask for a password, so none is sent and LIST follows without an error.
TEST(NNTPGroupList, ListAfterAuthenticationSkipsThePasswordTheServerWouldRefuse) {
  Session s;
  s.client->Username = "reader";
  s.client->Password = "secret";
  s.Greeted()
      .Expect("AUTHINFO USER reader").Reply("381 more")
      .Expect("AUTHINFO PASS secret").Reply("281 ok")
      .Expect("GROUP g").Reply("211 0 1 0 g")
      .Expect("AUTHINFO USER reader").Reply("502 Already authenticated")
      .Expect("LIST").Reply("215 list follows").Send("g 0 1 y\r\n.\r\n")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");
  s.client->RetrieveNewsGroupList();
  // The group g and the closing dot record.
  EXPECT_EQ(s.client->GroupList().Count(), 2);
  EXPECT_TRUE(s.End().empty());
}

TEST(NNTPGroupList, SavedAndLoadedThroughTheClientWithoutTheServer) {
  const test::TempDir dir;
  const std::string path = dir.File("groups.txt");
  TnxNNTP client;
  client.GroupList().Add({100, 120, 'y', "comp.test"});
  // The closing record is added by hand because no server reply supplies it here. Its -1 numbers
  // and '\0' flag must survive the way through the file.
  client.GroupList().Add({-1, -1, '\0', "."});
  client.SaveGroupList(path);
  TnxNNTP other;
  other.LoadGroupList(path);
  ASSERT_EQ(other.GroupList().Count(), 2);
  EXPECT_EQ(other.GroupList().Items(0), client.GroupList().Items(0));
  EXPECT_EQ(other.GroupList().Items(1), client.GroupList().Items(1));
  // Loading works from the file alone and opens no connection.
  EXPECT_FALSE(other.Connected());
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace nx
