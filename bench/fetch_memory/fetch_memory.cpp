// Peak memory of fetching one large article: the client sends GROUP, HEAD and
// ARTICLE to a loopback server that writes the article from a piece of 1 MiB
// sent again and again (it holds no copy of the whole), and the article is
// decoded as GetArticleByNumber decodes it. Reports the peak of heap memory
// the fetch adds, as a multiple of the article size. FETCH_MEMORY_MIB sets
// the article size (default 64); run one case under /usr/bin/time -v for the
// process's resident peak:
//   FETCH_MEMORY_MIB=512 /usr/bin/time -v build/bin/fetch_memory --benchmark_filter=yenc

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "codec/Base64.h"
#include "codec/UUCode.h"
#include "codec/YEnc.h"
#include "nntp/NNTP.h"
#include "platform/LoopbackServer.h"

namespace {

// Heap use of the whole program, counted by the replaced operator new/delete.
// The C runtime's own record of a block's size is used instead of a header,
// so that counting adds nothing to the resident memory that /usr/bin/time sees.
// The server thread allocates too.
std::atomic<std::size_t> currentBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* CountedAlloc(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t now = currentBytes += malloc_usable_size(block);
  std::size_t highest = peakBytes.load();
  while (now > highest && !peakBytes.compare_exchange_weak(highest, now)) {
  }
  return block;
}

void CountedFree(void* pointer) noexcept {
  if (pointer == nullptr) return;
  currentBytes -= malloc_usable_size(pointer);
  std::free(pointer);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

namespace {

constexpr std::size_t MiB = 1024 * 1024;

enum Kind {
  PlainText,
  YEncFile,
  Base64File,
  // A base64 body whose last line does not decode: the whole text is stored as the original.
  BrokenBase64File,
  // A text part and one large base64 part.
  MultipartFile,
  // A text part and a base64 part of 1 MiB for every MiB of the article.
  MultipartManyFiles,
  // Lines of text and a uuencoded file in a plain body.
  UUFile,
  // A whole-body quoted-printable attachment.
  QuotedPrintableFile,
};

// The attachments a fetch of kind must give.
std::size_t ExpectedAttachments(Kind kind, std::size_t repeats) {
  switch (kind) {
    case PlainText:
      return 0;
    case MultipartManyFiles:
      return repeats;
    default:
      return 1;
  }
}

std::size_t ArticleMiB() {
  const char* value = std::getenv("FETCH_MEMORY_MIB");
  const long mib = value != nullptr ? std::strtol(value, nullptr, 10) : 0;
  return mib > 0 ? static_cast<std::size_t>(mib) : 64;
}

std::string RandomBytes(std::size_t size) {
  std::string data(size, '\0');
  std::uint64_t x = 88172645463325252u;
  for (char& c : data) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x);
  }
  return data;
}

// An article as its head, a body piece of whole lines sent repeats times, and its tail.
struct ArticleText {
  std::string head;
  std::string piece;
  std::size_t repeats = 0;
  std::string tail;
  std::size_t Size() const { return head.size() + piece.size() * repeats + tail.size(); }
};

ArticleText MakeArticle(Kind kind, std::size_t bytes) {
  ArticleText article;
  article.head = "From: Bench <bench@example.org>\r\nNewsgroups: bench.test\r\nSubject: big\r\n";
  if (kind == PlainText) {
    // Lines of 126 characters.
    for (std::size_t i = 0; i < MiB / 128; ++i) article.piece += std::string(126, 'y') + "\r\n";
    article.repeats = bytes / article.piece.size();
    article.head += "\r\n";
  } else if (kind == YEncFile) {
    // 1 MiB of bytes as one run of lines; each piece starts a line afresh.
    const std::string data = RandomBytes(MiB);
    nx::TYEncEncoder().Encode(data, true, article.piece);
    article.repeats = bytes / article.piece.size();
    article.head += "\r\n=ybegin line=128 size=" + std::to_string(data.size() * article.repeats) + " name=big.bin\r\n";
    article.tail = "=yend size=" + std::to_string(data.size() * article.repeats) + "\r\n";
  } else if (kind == QuotedPrintableFile) {
    for (int i = 0; article.piece.size() < MiB - 100; ++i) {
      article.piece += "Line " + std::to_string(i) + " of notes, a=3Db, =C3=A4 and a soft=\r\n line break\r\n";
    }
    article.repeats = bytes / article.piece.size();
    article.head += "MIME-Version: 1.0\r\nContent-Type: application/x-notes; name=\"notes.txt\"\r\n"
                    "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  } else if (kind == UUFile) {
    // Whole lines of 45 bytes each, so that the pieces join into one uuencoded text.
    const std::string data = RandomBytes(45 * (MiB / 62));
    for (std::size_t at = 0; at < data.size(); at += 45) {
      article.piece += nx::EncodeUULine(data.substr(at, 45)) + "\r\n";
    }
    article.repeats = bytes / article.piece.size();
    article.head += "\r\nA few lines of text\r\nbefore the file\r\n\r\nbegin 644 big.bin\r\n";
    article.tail = "`\r\nend\r\n";
  } else {
    // Whole lines of 57 bytes each, so that the pieces join into one base64 text.
    const std::string encoded = nx::EncodeBase64Text(RandomBytes(57 * (MiB / 78)));
    std::string lines;
    for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\r\n";
    const std::string partHead =
        "--bench-boundary\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n";
    if (kind == Base64File || kind == BrokenBase64File) {
      article.piece = lines;
      article.head += "MIME-Version: 1.0\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n\r\n";
      if (kind == BrokenBase64File) article.tail = "QUJD\x01\r\n";
    } else {
      article.head += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bench-boundary\"\r\n\r\n"
                      "--bench-boundary\r\nContent-Type: text/plain\r\n\r\nThe file follows.\r\n";
      article.piece = kind == MultipartManyFiles ? partHead + lines : lines;
      if (kind == MultipartFile) article.head += partHead;
      article.tail = "--bench-boundary--\r\n";
    }
    article.repeats = bytes / article.piece.size();
  }
  return article;
}

// Answers the fetch's commands on one connection until QUIT.
void Serve(nx::platform::LoopbackListener& listener, const ArticleText& article) {
  nx::platform::LoopbackConnection connection = listener.Accept(10000);
  connection.SendAll("200 bench ready\r\n");
  std::string input;
  char buffer[512];
  for (;;) {
    const std::size_t lf = input.find('\n');
    if (lf == std::string::npos) {
      const long count = connection.Receive(buffer, sizeof buffer, 60000);
      if (count <= 0) return;
      input.append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    const std::string line = input.substr(0, lf + 1);
    input.erase(0, lf + 1);
    if (line.starts_with("GROUP")) {
      connection.SendAll("211 1 1 1 bench.test\r\n");
    } else if (line.starts_with("STAT")) {
      connection.SendAll("223 1 <big@bench> status\r\n");
    } else if (line.starts_with("HEAD")) {
      connection.SendAll("221 1 <big@bench> head\r\n" + article.head.substr(0, article.head.find("\r\n\r\n") + 2) +
                         ".\r\n");
    } else if (line.starts_with("ARTICLE")) {
      connection.SendAll("220 1 <big@bench> article\r\n" + article.head);
      for (std::size_t i = 0; i < article.repeats; ++i) connection.SendAll(article.piece);
      connection.SendAll(article.tail + ".\r\n");
    } else {
      connection.SendAll("205 bye\r\n");
      return;
    }
  }
}

void BM_FetchArticle(benchmark::State& state, Kind kind) {
  const ArticleText article = MakeArticle(kind, ArticleMiB() * MiB);
  double peak = 0;
  for (auto _ : state) {
    nx::platform::LoopbackListener listener;
    std::thread server([&] { Serve(listener, article); });
    {
      nx::TnxArticle fetched;
      nx::TnxNNTP client;
      client.SetArticle(&fetched);
      client.Server = "127.0.0.1:" + std::to_string(listener.Port());
      client.SetNewsGroup("bench.test");
      const std::size_t before = currentBytes;
      peakBytes = before;
      client.RetrieveArticleByNumber(1);
      peak = std::max(peak, static_cast<double>(peakBytes.load() - before));
      const std::size_t attachments = fetched.Attachments().Count();
      const bool stored = attachments == 1 && fetched.Attachments().Items(0).FileName() == "original.eml";
      if ((kind == PlainText && fetched.Body().size() < article.repeats) ||
          attachments != ExpectedAttachments(kind, article.repeats) || stored != (kind == BrokenBase64File)) {
        state.SkipWithError("the article was not decoded whole");
      }
    }
    server.join();
  }
  const auto size = static_cast<double>(article.Size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * article.Size()));
  state.counters["article_MiB"] = size / MiB;
  state.counters["peak_MiB"] = peak / MiB;
  state.counters["peak_per_article_byte"] = peak / size;
}

BENCHMARK_CAPTURE(BM_FetchArticle, plain, PlainText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, yenc, YEncFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, base64, Base64File)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, base64_broken, BrokenBase64File)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, multipart, MultipartFile)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, multipart_many, MultipartManyFiles)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, uuencode, UUFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FetchArticle, quoted_printable, QuotedPrintableFile)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
