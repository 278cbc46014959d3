// Many threads at once, as a web server runs scripts: each thread with its own
// Conn and Expert against the real news server (plain and TLS), and the
// article encoder, decoder and codecs driven from many threads directly (the
// POSIX socket stand-in serialises socket calls behind one lock, which would
// hide races between them from ThreadSanitizer). Each test runs for about
// NX_CONCURRENCY_SECONDS (default 2; the tsan preset sets more), at least one
// round per thread, and collects what went wrong on any thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "codec/Base64.h"
#include "core/Stream.h"
#include "expert/ConvAuto.h"
#include "message/nxmsg.h"
#include "news/NNTPAuto.h"

namespace nx {
namespace {

constexpr int kThreads = 8;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::chrono::steady_clock::duration RunTime() {
  const std::string seconds = Env("NX_CONCURRENCY_SECONDS");
  return std::chrono::seconds(seconds.empty() ? 2 : std::stoi(seconds));
}

// Bytes that every encoding must carry: all 256 values, then a pattern.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i < 256 ? i : (i * 131 + seed * 7) & 0xFF);
  return data;
}

// What went wrong on any thread, each with its thread.
class Failures {
 public:
  void Add(int thread, const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    list_.push_back("thread " + std::to_string(thread) + ": " + what);
  }
  std::string Text() const {
    std::string text;
    for (const std::string& line : list_) text += line + "\n";
    return text;
  }
  bool Empty() const { return list_.empty(); }

 private:
  std::mutex mutex_;
  std::vector<std::string> list_;
};

// Runs round(thread, n) on every thread until the run time is over (at least
// once each) and returns the rounds done in all.
int OnEveryThread(const std::function<void(int thread, int round)>& round) {
  const auto end = std::chrono::steady_clock::now() + RunTime();
  std::atomic<int> rounds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n == 0 || std::chrono::steady_clock::now() < end; ++n) {
        round(t, n);
        ++rounds;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return rounds;
}

// The conversions of one round on an Expert of the thread's own.
void Convert(TExpert& expert, const test::TempDir& dir, int thread, int round, Failures& failures) {
  const std::string text = "Caf\xE9 <" + std::to_string(thread) + "> & " + std::to_string(round);
  if (expert.HTMLDecode(expert.HTMLEncode(text)) != text) failures.Add(thread, "HTML round trip");
  if (expert.URLDecode(expert.URLEncode(text)) != text) failures.Add(thread, "URL round trip");
  if (expert.Base64DecodeStr(expert.Base64EncodeStr(text)) != text) failures.Add(thread, "Base64 round trip");
  if (expert.UUDecodeStr(expert.UUEncodeStr(text)) != text) failures.Add(thread, "uuencode round trip");
  const std::string bytes = Bytes(5000 + static_cast<std::size_t>(round), static_cast<unsigned>(thread));
  const std::string input = dir.Write("input.bin", bytes);
  expert.SetOutputPath(dir.Path().string());
  struct Pair {
    const char* encoded;
    bool (TExpert::*encode)();
    bool (TExpert::*decode)();
  };
  for (const Pair& p : {Pair{"file.b64", &TExpert::Base64EncodeFile, &TExpert::Base64DecodeFile},
                        Pair{"file.uue", &TExpert::UUEncodeFile, &TExpert::UUDecodeFile},
                        Pair{"file.yenc", &TExpert::YEncodeFile, &TExpert::YDecodeFile}}) {
    expert.SetInputFileName(input);
    expert.SetOutputFileName(p.encoded);
    if (!(expert.*p.encode)()) failures.Add(thread, std::string("encoding ") + p.encoded + ": " + expert.Error());
    expert.SetInputFileName(dir.File(p.encoded));
    expert.SetOutputFileName("decoded.bin");
    if (!(expert.*p.decode)() || dir.Read("decoded.bin") != bytes) {
      failures.Add(thread, std::string("decoding ") + p.encoded + ": " + expert.Error());
    }
  }
}

class ConcurrentConns : public testing::Test {
 protected:
  void SetUp() override {
    host_ = Env("NNTP_HOST");
    port_ = Env("NNTP_PORT");
    tlsPort_ = Env("NNTP_TLS_PORT");
    caFile_ = Env("NNTP_CA_FILE");
    if (host_.empty() || port_.empty() || tlsPort_.empty() || caFile_.empty()) {
      GTEST_SKIP() << "NNTP_HOST/NNTP_PORT/NNTP_TLS_PORT/NNTP_CA_FILE not set: no news server to talk to";
    }
    TConn probe;
    probe.SetServer(host_ + ":" + port_);
    probe.SetTimeOut(5);
    if (!probe.SetNewsgroup("test.big")) GTEST_SKIP() << "no news server reachable: " << probe.Response();
  }

  // Even threads speak plain NNTP, odd ones TLS from the first byte.
  std::unique_ptr<TConn> Conn(int thread) const {
    auto conn = std::make_unique<TConn>();
    conn->SetTimeOut(60);
    if (thread % 2 == 0) {
      conn->SetServer(host_ + ":" + port_);
    } else {
      conn->SetServer(host_ + ":" + tlsPort_);
      conn->SetEncryption(1);
      conn->SetCAFile(caFile_);
    }
    return conn;
  }

  std::string host_, port_, tlsPort_, caFile_;
};

// Posts an article with a file (MIME or uuencoded), fetches an article of
// test.big with its attachment, pages test.bench and reads the post back.
// The post comes first: a post also sends the files of the article fetched last.
void NewsRound(TConn& conn, const test::TempDir& dir, int thread, int round, Failures& failures) {
  const auto fail = [&](const std::string& what) { failures.Add(thread, what + ": " + conn.Response()); };
  // A few posts a thread are enough to meet each other; the group need not grow by hundreds a run.
  const bool post = round < 5;
  const std::string tag = std::to_string(thread) + "." + std::to_string(round) + "." +
                          std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  const std::string id = "<race." + tag + "@newsvane.test>";
  const std::string bytes = Bytes(3000, static_cast<unsigned>(round));
  if (post) {
    conn.PrepareToPost();
    conn.SetFromName("Race Tester");
    conn.SetFromAddress("race@newsvane.test");
    conn.SetGroups("test.one");
    conn.SetSubject("Race " + tag);
    conn.SetBodyText("thread " + std::to_string(thread) + "\r\nround " + std::to_string(round));
    conn.SetEncoding(round % 2 == 0 ? 2 : 1);
    if (!conn.AddExtraHeader("Message-ID: " + id) || !conn.AddAttachment(dir.Write("sent.bin", bytes))) {
      return fail("composing");
    }
    if (!conn.PostArticle()) return fail("PostArticle");
  }

  if (!conn.SetNewsgroup("test.big")) return fail("SetNewsgroup test.big");
  const std::int32_t number = conn.FirstArticle() + (thread * 7 + round) % 200;
  if (!conn.GetArticleByNumber(number)) return fail("GetArticleByNumber " + std::to_string(number));
  conn.SetAttachmentDirectory(dir.Path().string());
  if (conn.AttachmentCount() != 1 || !conn.GetAttachmentInfo(1) || !conn.SaveAttachment(1)) {
    return fail("attachment of " + std::to_string(number));
  }

  if (!conn.SetNewsgroup("test.bench")) return fail("SetNewsgroup test.bench");
  for (int page = 0; page < 2; ++page) {
    if (conn.GetNextArticleHeaders(25).UpperBound() != 25) failures.Add(thread, "a page of test.bench was short");
  }

  if (!post) return;
  if (!conn.SetNewsgroup("test.one")) return fail("SetNewsgroup test.one");
  if (!conn.GetArticleByID(id)) return fail("GetArticleByID " + id);
  if (conn.AttachmentCount() != 1 || !conn.GetAttachmentInfo(1) || conn.AttFileSize() != 3000) {
    return fail("the posted file did not come back (" + std::to_string(conn.AttachmentCount()) + " files, " +
                std::to_string(conn.AttFileSize()) + " bytes)");
  }
}

TEST_F(ConcurrentConns, EightThreadsFetchPagePostAndConvertAtOnce) {
  Failures failures;
  std::vector<std::unique_ptr<TConn>> conns;
  std::vector<std::unique_ptr<test::TempDir>> dirs;
  for (int t = 0; t < kThreads; ++t) dirs.push_back(std::make_unique<test::TempDir>());
  const int rounds = OnEveryThread([&](int thread, int round) {
    // Objects are made, used and released on their thread, as a script's are.
    auto conn = Conn(thread);
    TExpert expert;
    NewsRound(*conn, *dirs[static_cast<std::size_t>(thread)], thread, round, failures);
    Convert(expert, *dirs[static_cast<std::size_t>(thread)], thread, round, failures);
  });
  EXPECT_TRUE(failures.Empty()) << failures.Text();
  EXPECT_GE(rounds, kThreads);
}

// An article with text and two files, one in all byte values.
std::unique_ptr<TnxArticle> Composed(int thread, int round, TMsgEncoding encoding) {
  auto article = std::make_unique<TnxArticle>();
  article->Sender().SetName("Jo");
  article->Sender().SetAddress("jo@example.org");
  article->SetNewsGroups("test.threads");
  article->SetSubject("thread " + std::to_string(thread) + " round " + std::to_string(round));
  article->SetEncoding(encoding);
  article->Body() = {"first line", "second line \xE9"};
  for (int i = 0; i < 2; ++i) {
    auto item = std::make_unique<TnxAttItem>();
    item->SetFileName("file" + std::to_string(i) + ".bin");
    item->Data().Assign(Bytes(4000 + static_cast<std::size_t>(i * 1000 + round % 7), static_cast<unsigned>(thread)));
    article->Attachments().Add(std::move(item));
  }
  return article;
}

TEST(ConcurrentCodecs, EightThreadsEncodeAndDecodeArticlesAtOnce) {
  Failures failures;
  OnEveryThread([&](int thread, int round) {
    const TMsgEncoding encoding = round % 2 == 0 ? meMIME : meUU;
    auto article = Composed(thread, round, encoding);
    TMemoryStream text;
    article->SaveToStream(text);
    text.Seek(0, SeekOrigin::End);
    text.WriteString(".\r\n");
    TnxArticle decoded;
    decoded.LoadFromStream(text);
    if (decoded.Subject() != article->Subject()) failures.Add(thread, "subject came back as " + decoded.Subject());
    if (decoded.Attachments().Count() != 2) {
      failures.Add(thread, std::to_string(decoded.Attachments().Count()) + " attachments came back");
      return;
    }
    for (int i = 0; i < 2; ++i) {
      if (decoded.Attachments().Items(i).Data().View() != article->Attachments().Items(i).Data().View()) {
        failures.Add(thread, "attachment " + std::to_string(i) + " differs");
      }
    }
    const std::string bytes = Bytes(10000, static_cast<unsigned>(round));
    if (DecodeBase64Text(EncodeBase64Text(bytes)) != bytes) failures.Add(thread, "Base64 round trip");
  });
  EXPECT_TRUE(failures.Empty()) << failures.Text();
}

}  // namespace
}  // namespace nx
