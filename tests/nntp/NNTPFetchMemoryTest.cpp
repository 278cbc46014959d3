#include <gtest/gtest.h>

#include <new>
#include <string>

#include "FakeClientSession.h"
#include "HeapCounter.h"
#include "TestHelpers.h"
#include "codec/Base64.h"
#include "nntp/NNTP.h"
#include "socket/SocketExceptions.h"

namespace nx {
namespace {

using test::MessageOf;

// An article whose body is one base64 attachment of bytes bytes, and its head
// (with "Lines", as a server gives it) as the HEAD block.
struct AttachmentArticle {
  std::string head;
  std::string text;
  std::size_t bytes;
};

AttachmentArticle MakeArticle(std::size_t bytes) {
  const std::string headers =
      "From: a@example.com\r\nNewsgroups: g\r\nSubject: file\r\nMIME-Version: 1.0\r\n"
      "Content-Type: application/octet-stream; name=\"f.bin\"\r\nContent-Transfer-Encoding: base64\r\n";
  const std::string encoded = EncodeBase64Text(std::string(bytes, 'z'));
  std::string body;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < encoded.size(); at += 76, ++lines) body += encoded.substr(at, 76) + "\r\n";
  const std::string counted = headers + "Lines: " + std::to_string(lines) + "\r\n";
  return {counted + ".\r\n", counted + "\r\n" + body + ".\r\n", bytes};
}

struct Session : test::FakeClientSession {
  TnxArticle article;
  Session() { client->SetArticle(&article); }
};

void Serve(test::FakeServer& server, const AttachmentArticle& article) {
  server.Expect("HEAD").Reply("221 1 <1@x> head").Send(article.head)
      .Expect("ARTICLE").Reply("220 1 <1@x> article").Send(article.text);
}

// Heap taken while fetching the current article: at the peak, and still held afterwards.
struct HeapUse {
  std::size_t peak;
  std::size_t held;
};

HeapUse Fetch(Session& s, std::size_t expectedBytes) {
  const std::size_t before = test::HeapInUse();
  test::ResetHeapPeak();
  s.client->RetrieveCurrentArticle();
  const HeapUse use{test::HeapPeak() - before, test::HeapInUse() - before};
  EXPECT_EQ(s.article.Attachments().Items(0).Data().Size(), static_cast<std::int64_t>(expectedBytes));
  return use;
}

// A fetch after the first reuses the room of the connection's blocks and of
// the article's text; after a huge article that room goes back, so that what
// a connection keeps between articles stays bounded.
TEST(NNTPFetchMemory, ALaterFetchReusesTheRoomAndAHugeArticleDoesNotStayInIt) {
  const AttachmentArticle usual = MakeArticle(300 * 1024);
  const AttachmentArticle huge = MakeArticle(3 * 1024 * 1024);
  Session s;
  auto& script = s.Greeted().Expect("GROUP g").Reply("211 1 1 1 g");
  Serve(script, usual);
  Serve(script, usual);
  Serve(script, huge);
  script.Expect("QUIT").Reply("205 bye");
  s.Start();
  s.client->SetNewsGroup("g");

  const HeapUse first = Fetch(s, usual.bytes);
  EXPECT_GT(first.peak, 2 * usual.text.size()) << "the blocks and the text copy are made once";
  const HeapUse again = Fetch(s, usual.bytes);
  // The old attachment goes before the new one comes; the rest is reused.
  EXPECT_LT(again.peak, usual.text.size() / 4) << "peak " << again.peak;

  const HeapUse large = Fetch(s, huge.bytes);
  // Held: the new attachment less the old one, not the room its text took.
  EXPECT_LT(large.held, huge.bytes) << "held " << large.held << " after an article of " << huge.text.size();
  EXPECT_TRUE(s.End().empty());
}

// Under a memory cap the fetch of a huge article fails inside its block: the
// connection must end then, or the article's remaining lines would be read
// as the replies to the next commands.
TEST(NNTPFetchMemory, AnAllocationFailureInsideTheBlockEndsTheConnection) {
  const AttachmentArticle huge = MakeArticle(3 * 1024 * 1024);
  Session s;
  s.Greeted()
      .Expect("GROUP g").Reply("211 1 1 1 g")
      .Expect("HEAD").Reply("221 1 <1@x> head").Send(huge.head)
      .Expect("ARTICLE").Reply("220 1 <1@x> article").Send(huge.text.substr(0, 600 * 1024))
      .ExpectClose();
  s.Start();
  s.client->SetNewsGroup("g");

  test::SetHeapLimit(test::HeapInUse() + 256 * 1024);
  bool failed = false;
  try {
    s.client->RetrieveCurrentArticle();
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  test::SetHeapLimit(0);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(s.client->Connected());
  EXPECT_EQ(MessageOf<ESocketError>([&] { s.client->RetrieveCurrentArticle(); }),
            "You have to connect to the server first");
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
