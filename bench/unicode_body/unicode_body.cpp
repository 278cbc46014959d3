// Reading BodyText of a 10 MB UTF-8 article, with UnicodeText off and on: the
// text the member builds from the fetched body and its conversion to UTF-16
// at the interface (through the ANSI code page, or from UTF-8). The article is
// fetched once from a scripted server on loopback before the clock. Also the
// decoding of the body bytes into text on its own, beside memcpy of as many
// bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <thread>

#include "hosting/StringForm.h"
#include "news/BodyText.h"
#include "news/NNTPAuto.h"
#include "platform/LoopbackServer.h"

namespace {

constexpr std::size_t BodyBytes = 10 << 20;

// Lines of about 70 bytes of Russian, Japanese and Latin text: a realistic mix.
std::string Utf8Body() {
  const std::string line = "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u65e5\u672c\u8a9e "
                           "Gr\u00fc\u00dfe aus K\u00f6ln, plain ASCII words too.";
  std::string body;
  body.reserve(BodyBytes + line.size() + 2);
  while (body.size() < BodyBytes) body += line + "\r\n";
  return body;
}

// Answers MODE READER, GROUP, HEAD, BODY and ARTICLE for one article until the client quits.
void Serve(nx::platform::LoopbackListener& listener, const std::string& article) {
  nx::platform::LoopbackConnection connection = listener.Accept(10000);
  connection.SendAll("200 bench server\r\n");
  const std::size_t bodyStart = article.find("\r\n\r\n") + 4;
  std::string pending;
  char buffer[512];
  for (long got; (got = connection.Receive(buffer, sizeof buffer, 10000)) > 0;) {
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos; pending.erase(0, end + 2)) {
      const std::string command = pending.substr(0, end);
      if (command.starts_with("MODE READER")) {
        connection.SendAll("200 reader\r\n");
      } else if (command.starts_with("GROUP")) {
        connection.SendAll("211 1 1 1 bench.unicode\r\n");
      } else if (command.starts_with("HEAD")) {
        connection.SendAll("221 1 <bench@unicode> head\r\n" + article.substr(0, bodyStart - 2) + ".\r\n");
      } else if (command.starts_with("BODY")) {
        connection.SendAll("222 1 <bench@unicode> body\r\n" + article.substr(bodyStart) + ".\r\n");
      } else if (command.starts_with("ARTICLE")) {
        connection.SendAll("220 1 <bench@unicode> article\r\n" + article + ".\r\n");
      } else if (command.starts_with("QUIT")) {
        connection.SendAll("205 bye\r\n");
        return;
      } else {
        connection.SendAll("500 not scripted: " + command + "\r\n");
      }
    }
  }
}

void BM_ReadBodyText(benchmark::State& state) {
  const bool unicode = state.range(0) != 0;
  const std::string article = "From: a@example.org\r\nNewsgroups: bench.unicode\r\nSubject: bench\r\n"
                              "Message-ID: <bench@unicode>\r\nMime-Version: 1.0\r\n"
                              "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                              Utf8Body();
  nx::platform::LoopbackListener listener;
  std::thread server([&] { Serve(listener, article); });
  {
    nx::TConn conn;
    conn.SetUnicodeText(unicode);
    conn.SetServer("127.0.0.1:" + std::to_string(listener.Port()));
    if (!conn.SetNewsgroup("bench.unicode") || !conn.GetArticleByNumber(1)) {
      state.SkipWithError(conn.Response().c_str());
    }
    const auto form = unicode ? nx::TTextForm::Utf8 : nx::TTextForm::AnsiCodePage;
    for (auto _ : state) {
      const std::u16string text = nx::hosting::StringToUtf16(conn.BodyText(), form);
      benchmark::DoNotOptimize(text.data());
    }
  }
  server.join();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BodyBytes));
}
// Argument: UnicodeText off (0) or on (1).
BENCHMARK(BM_ReadBodyText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeUtf8Body(benchmark::State& state) {
  const std::string body = Utf8Body();
  for (auto _ : state) benchmark::DoNotOptimize(nx::DecodeBodyText(body, "utf-8").data());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeUtf8Body)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyBody(benchmark::State& state) {
  const std::string body = Utf8Body();
  std::string copy(body.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), body.data(), body.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_MemcpyBody)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
