/*
 * Tests TnxNNTP::Post from the article to the bytes on the wire. Post first checks the article,
 * then raises OnPosting, sends POST, and after a 340 sends the rendered text from a temporary file
 * with leading dots doubled; OnPosted follows once the server accepts the article. PostSession
 * supplies a valid article and records the two events, so each test can tell how far a post got.
 * Tests that look for the temporary file create a SystemTempDir before calling Post and search it
 * during or after the send.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeClientSession.h"
#include "FakeServer.h"
#include "nntp/NNTP.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"
#include "SystemTempDir.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::FakeServer;
using test::MessageOf;
using test::ReadFile;

// A client of the fake server with a postable article whose body has a line
// that begins with "."; posting connects on demand.
struct PostSession : test::FakeClientSession {
  TnxArticle article;
  std::vector<std::string> events;

  PostSession() {
    article.Sender().SetName("Ann");
    article.Sender().SetAddress("ann@example.com");
    article.SetNewsGroups("test.one");
    article.SetSubject("Posting through the fake server");
    article.Body() = {"first line", ".hidden", "last line"};
    client->SetArticle(&article);
    client->OnPosting = [this](TskSocket&) { events.push_back("posting"); };
    client->OnPosted = [this](TskSocket&) { events.push_back("posted"); };
  }
  // The article as the encoder renders it.
  std::string Rendered() {
    // Each call renders the article anew, and the tests rely on getting the same text as the post
    // sends.
    TMemoryStream text;
    article.SaveToStream(text);
    return std::string(text.View());
  }
  // The rendered article as it must appear on the wire.
  std::string Stuffed() {
    std::string text = Rendered();
    const auto at = text.find("\r\n.hidden\r\n");
    EXPECT_NE(at, std::string::npos);
    // The 11 characters replaced are CR LF, the 7 of ".hidden" and CR LF; taking in the line ends
    // makes sure that a whole line is matched.
    return text.replace(at, 11, "\r\n..hidden\r\n");
  }
};

// The files in dir holding exactly text.
std::vector<std::filesystem::path> FilesHolding(const test::TempDir& dir, const std::string& text) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    // Comparing the whole content picks out the article's file without knowing its name.
    if (entry.is_regular_file() && ReadFile(entry.path().string()) == text) found.push_back(entry.path());
  }
  return found;
}

TEST(NNTPPost, SendsTheRenderedArticleDotStuffedFromATemporaryFileItDeletes) {
  PostSession s;
  s.Greeted()
      .Expect("POST").Reply("340 send article")
      .ExpectBytes(s.Stuffed())
      .Expect(".").Reply("240 article posted")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  const test::SystemTempDir temp;
  std::vector<std::filesystem::path> duringSend;
  // The progress event comes while the article is going out, which is when the temporary file must
  // exist. The search stops at the first hit, because the event can come many times.
  s.client->OnProgress = [&](TskSocket&, std::int32_t, std::int32_t) {
    if (duringSend.empty()) duringSend = FilesHolding(temp, s.Rendered());
  };
  s.client->Post();
  EXPECT_EQ(s.events, (std::vector<std::string>{"posting", "posted"}));
  // Must be fatal, since front() on an empty vector is undefined.
  ASSERT_EQ(duringSend.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(duringSend.front()));
  EXPECT_EQ(s.client->LastReply, "240 article posted");
  EXPECT_TRUE(s.End().empty());
}

// The server drops the connection while a large article is still going out:
// the post fails and the temporary file that held the article is gone.
TEST(NNTPPost, AConnectionResetDuringTheSendLeavesNoTemporaryFile) {
  PostSession s;
  // Each line takes about 82 bytes with its CR LF, so the article comes to some 8 MB. The server
  // resets after 10000 bytes, while most of it is still to be sent.
  for (int i = 0; i < 100'000; ++i) s.article.Body().push_back("line " + std::to_string(i) + std::string(70, 'x'));
  s.Greeted().Expect("POST").Reply("340 send article").ExpectBytes(s.Stuffed().substr(0, 10000)).ResetConnection();
  s.Start();
  s.client->TimeCounter().SetTimeOut(10);
  const test::SystemTempDir temp;
  std::vector<std::filesystem::path> duringSend;
  s.client->OnProgress = [&](TskSocket&, std::int32_t, std::int32_t) {
    if (duringSend.empty()) duringSend = FilesHolding(temp, s.Rendered());
  };
  EXPECT_THROW(s.client->Post(), ESocketError);
  // OnPosting has already been raised by then; OnPosted must not follow a failed send.
  EXPECT_EQ(s.events, std::vector<std::string>{"posting"});
  ASSERT_EQ(duringSend.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(duringSend.front()));
  EXPECT_FALSE(s.client->Connected());
  // The server took only the start of the article; the rest it read before
  // resetting is all it may report.
  for (const std::string& failure : s.End()) {
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(failure.rfind("unexpected after the script: ", 0), 0u) << failure.substr(0, 300);
  }
}

// The server can refuse at two points: in its reply to POST, or after the closing "." once it has
// the whole article.
struct RefusalCase {
  const char* name;
  std::string postReply;
  std::string endReply;  // empty: the article is never sent
};

class NNTPPostRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(NNTPPostRefused, RaisesTheReplyWithoutPostedAndLeavesNoTemporaryFile) {
  PostSession s;
  auto& script = s.Greeted().Expect("POST").Reply(GetParam().postReply);
  // Without a second reply the script goes straight on to QUIT, so article text sent after a
  // refused POST would not match it.
  if (!GetParam().endReply.empty()) script.ExpectBytes(s.Stuffed()).Expect(".").Reply(GetParam().endReply);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  // The error carries the text of the reply that refused, which is the last one given.
  const std::string& expected = GetParam().endReply.empty() ? GetParam().postReply : GetParam().endReply;
  const test::SystemTempDir temp;
  EXPECT_EQ(MessageOf<EServerError>([&] { s.client->Post(); }), expected);
  EXPECT_EQ(s.events, std::vector<std::string>{"posting"});
  // Covers both cases: whether or not a file was made before the refusal, none may be left.
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
  EXPECT_TRUE(s.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, NNTPPostRefused,
                         testing::Values(RefusalCase{"AtPost", "440 posting not allowed", ""},
                                         RefusalCase{"AtEnd", "340 send article", "441 posting failed"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// spoil is a plain function pointer, so the lambdas in the cases cannot capture anything.
struct InvalidCase {
  const char* name;
  void (*spoil)(TnxArticle&);
  std::string message;
};

class NNTPPostInvalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(NNTPPostInvalid, FailsBeforeConnectingOrAnyEvent) {
  PostSession s;
  GetParam().spoil(s.article);
  // No server is named: an attempt to connect would fail with another text.
  EXPECT_EQ(MessageOf<EMessageError>([&] { s.client->Post(); }), GetParam().message);
  EXPECT_TRUE(s.events.empty());
  EXPECT_FALSE(s.client->Connected());
}

// The last case spoils everything at once and so fixes the order of the checks: the sender is
// reported before newsgroups and subject.
INSTANTIATE_TEST_SUITE_P(
    Cases, NNTPPostInvalid,
    testing::Values(
        InvalidCase{"NoSender", [](TnxArticle& a) { a.Sender().Clear(); }, "The address of sender is required"},
        InvalidCase{"NameWithoutAddress", [](TnxArticle& a) { a.Sender().SetAddress(""); },
                    "The address of sender is required"},
        InvalidCase{"NoNewsgroups", [](TnxArticle& a) { a.SetNewsGroups(""); }, "Newsgroup header is required"},
        InvalidCase{"NoSubject", [](TnxArticle& a) { a.SetSubject(""); }, "Subject header is required"},
        InvalidCase{"NothingAtAll", [](TnxArticle& a) {
                      a.Sender().Clear();
                      a.SetNewsGroups("");
                      a.SetSubject("");
                    }, "The address of sender is required"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

// A missing article is an ESocketError that passes through OnError exactly once before it reaches
// the caller, unlike the EMessageError for an incomplete article.
TEST(NNTPPost, WithoutAnArticleRaisesThroughTheErrorEvent) {
  TnxNNTP client;
  std::vector<std::string> errors;
  client.OnError = [&](TskSocket&, std::string& msg) { errors.push_back(msg); };
  EXPECT_EQ(MessageOf<ESocketError>([&] { client.Post(); }), "Article property must be assigned");
  EXPECT_EQ(errors, std::vector<std::string>{"Article property must be assigned"});
  EXPECT_FALSE(client.Connected());
}

struct LogCase {
  const char* name;
  bool suppress;
};

class NNTPPostLog : public testing::TestWithParam<LogCase> {};

TEST_P(NNTPPostLog, TheLogHoldsTheArticleTextOnlyWhenBodiesAreNotSuppressed) {
  const test::TempDir dir;
  const std::string path = dir.File("post.log");
  PostSession s;
  // Set before anything connects, so that the log begins with the server's greeting.
  s.client->LogFileName = path;
  s.client->SuppressBody = GetParam().suppress;
  s.Greeted()
      .Expect("POST").Reply("340 send article")
      .ExpectBytes(s.Stuffed())
      .Expect(".").Reply("240 article posted")
      .Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->Post();
  const std::string rendered = s.Rendered();
  // End() destroys the client, which sends QUIT. The log has to be read after that, because the
  // expected tail includes the goodbye.
  EXPECT_TRUE(s.End().empty());
  const std::string head = "200 fake ready\r\nPOST\r\n340 send article\r\n";
  const std::string tail = ".\r\n240 article posted\r\nQUIT\r\n205 bye\r\n";
  // Every log entry ends with CR LF, the article text (one entry per 2047 bytes sent) too.
  const std::string body = GetParam().suppress ? "Message body suppressed.\r\n" : rendered + "\r\n";
  EXPECT_EQ(ReadFile(path), head + body + tail);
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, NNTPPostLog, testing::Values(LogCase{"Suppressed", true}, LogCase{"Kept", false}),
                         [](const testing::TestParamInfo<LogCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
