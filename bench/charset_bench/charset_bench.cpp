// The charset layer on a 10 MB body, with memcpy of the same size as the
// reference in the same run: a UTF-8 body read into text (validated and
// copied, as a text part in UTF-8 is), into UTF-16 (what a script receives),
// the default mode's code page conversion beside it, and bodies in KOI8-R
// and Shift_JIS through the system's converter.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/AnsiCodePage.h"
#include "platform/Charset.h"

namespace {

constexpr std::size_t kBodySize = 10u << 20;

// Text as multilingual groups carry it, the same on every run: lines of
// words, most of them ASCII, a fifth in Cyrillic, Greek, Japanese or Chinese,
// now and then an emoji.
const std::string& Utf8Body() {
  static const std::string body = [] {
    static const char* const words[] = {
        "the", "news", "server", "article", "reply", "group", "thanks", "version", "release", "today",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",  // Привет
        "\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",  // ελληνικά
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",  // 日本語
        "\xE4\xB8\xAD\xE6\x96\x87",  // 中文
        "Gr\xC3\xBC\xC3\x9F" "e",  // Grüße
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> ascii(0, 9), other(10, 14);
    std::string text;
    text.reserve(kBodySize + 64);
    std::size_t line = 0;
    while (text.size() < kBodySize) {
      const int p = percent(random);
      text += p < 80 ? words[ascii(random)] : p < 99 ? words[other(random)] : "\xF0\x9F\x98\x80";
      if (text.size() - line > 72) {
        text += "\r\n";
        line = text.size();
      } else {
        text += ' ';
      }
    }
    // End on a whole character.
    while (text.size() > kBodySize && (static_cast<unsigned char>(text[kBodySize]) & 0xC0) == 0x80) text.pop_back();
    text.resize(std::min(text.size(), kBodySize));
    while (!nx::platform::IsValidUtf8(text)) text.pop_back();
    return text;
  }();
  return body;
}

const std::string& EncodedBody(const char* label) {
  static std::string koi8, sjis;
  std::string& body = std::string_view(label) == "koi8-r" ? koi8 : sjis;
  if (body.empty()) {
    // The body's characters that the encoding has, joined into one text.
    const auto charset = *nx::platform::TCharset::Find(label);
    std::string text;
    for (std::size_t at = 0; at < Utf8Body().size();) {
      std::size_t end = Utf8Body().find(' ', at);
      if (end == std::string::npos) end = Utf8Body().size();
      if (auto word = charset.Encode(std::string_view(Utf8Body()).substr(at, end - at))) text += *word + ' ';
      at = end + 1;
    }
    body = text;
  }
  return body;
}

void BM_Memcpy10MB(benchmark::State& state) {
  const std::string& source = Utf8Body();
  std::string target(source.size(), '\0');
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_DecodeUtf8BodyToText(benchmark::State& state) {
  const std::string& body = Utf8Body();
  const nx::platform::TCharset utf8 = nx::platform::TCharset::Utf8();
  for (auto _ : state) {
    std::string text = utf8.Decode(body);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_ValidateUtf8Body(benchmark::State& state) {
  const std::string& body = Utf8Body();
  for (auto _ : state) benchmark::DoNotOptimize(nx::platform::IsValidUtf8(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_Utf8BodyToUtf16(benchmark::State& state) {
  const std::string& body = Utf8Body();
  for (auto _ : state) {
    std::u16string wide = nx::platform::Utf8ToUtf16(body);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// The default mode's conversion of the same bytes, one character per byte.
void BM_AnsiCodePageBodyToUtf16(benchmark::State& state) {
  const std::string& body = Utf8Body();
  const nx::platform::TAnsiCodePage codePage(1252);
  for (auto _ : state) {
    std::u16string wide = codePage.ToUtf16(body);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

void BM_DecodeBody(benchmark::State& state, const char* label) {
  const std::string& body = EncodedBody(label);
  const auto charset = *nx::platform::TCharset::Find(label);
  for (auto _ : state) {
    std::string text = charset.Decode(body);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

}  // namespace

BENCHMARK(BM_Memcpy10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8BodyToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateUtf8Body)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8BodyToUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnsiCodePageBodyToUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeBody, Koi8R, "koi8-r")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeBody, ShiftJis, "shift_jis")->Unit(benchmark::kMillisecond);
