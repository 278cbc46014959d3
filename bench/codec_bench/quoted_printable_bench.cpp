#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "codec/QuotedPrintable.h"

namespace {

constexpr std::size_t kSize = 8u << 20;

// Mixed mail text: words, punctuation, some Latin-1 letters and "=", CR LF line ends, now and then a
// long line that has to be cut.
const std::string& Text() {
  static const std::string text = [] {
    std::mt19937 random(3);
    static const char* const words[] = {"the", "news", "server", "article", "caf\xE9", "price=10", "end.",
                                        "M\xFCller", "a", "quoted-printable", "line", "\tindent", "x"};
    std::string out;
    out.reserve(kSize + 200);
    std::size_t lineLength = 0;
    std::size_t lineWanted = 60;
    while (out.size() < kSize) {
      const char* word = words[random() % std::size(words)];
      out += word;
      out += ' ';
      lineLength += std::char_traits<char>::length(word) + 1;
      if (lineLength >= lineWanted) {
        out += "\r\n";
        lineLength = 0;
        lineWanted = random() % 10 == 0 ? 300 : 40 + random() % 40;
      }
    }
    out.resize(kSize);
    return out;
  }();
  return text;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void BM_QuotedPrintableEncode(benchmark::State& state) {
  const std::string& text = Text();
  std::vector<std::string> lines;
  for (auto _ : state) {
    lines.clear();
    nx::EncodeQuotedPrintableLines(text, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_QuotedPrintableEncode)->Unit(benchmark::kMillisecond);

// The same, with the previous run's lines freed outside the timing: one string per line is the
// list's own cost, and freeing some 140,000 of them at once is the allocator's work, not the codec's.
void BM_QuotedPrintableEncodeFreeUntimed(benchmark::State& state) {
  const std::string& text = Text();
  std::vector<std::string> lines;
  for (auto _ : state) {
    state.PauseTiming();
    lines.clear();
    state.ResumeTiming();
    nx::EncodeQuotedPrintableLines(text, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_QuotedPrintableEncodeFreeUntimed)->Unit(benchmark::kMillisecond);

// The form that writes all lines, each with CR LF, into one text the caller reuses: the codec's own
// work without a string per line.
void BM_QuotedPrintableEncodeText(benchmark::State& state) {
  const std::string& data = Text();
  std::string text;
  nx::EncodeQuotedPrintableText(data, text);  // pages touched before timing, as memcpy's target is
  for (auto _ : state) {
    text.clear();
    nx::EncodeQuotedPrintableText(data, text);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_QuotedPrintableEncodeText)->Unit(benchmark::kMillisecond);

// No encoding at all: the same lines the list form makes, each copied into its own string of a list
// that is emptied first, as BM_QuotedPrintableEncode does. What the list alone costs.
void BM_QuotedPrintableListOfTheSameLines(benchmark::State& state) {
  std::string text;
  nx::EncodeQuotedPrintableText(Text(), text);
  std::vector<std::string> lines;
  for (auto _ : state) {
    lines.clear();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.emplace_back(text.data() + at, end - at);
      at = end + 2;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_QuotedPrintableListOfTheSameLines)->Unit(benchmark::kMillisecond);

// The encoded lines fed to the incremental decoder one by one, as the article decoder does.
void BM_QuotedPrintableDecode(benchmark::State& state) {
  std::vector<std::string> lines;
  nx::EncodeQuotedPrintableLines(Text(), lines);
  nx::TMemoryStream stream;
  stream.Reserve(kSize + kSize / 8);
  auto decode = [&] {
    stream.Clear();
    nx::TQuotedPrintableDecoder decoder(stream);
    for (const std::string& line : lines) decoder.Add(line);
    decoder.Finish();
  };
  decode();  // pages touched before timing, as memcpy's target is
  for (auto _ : state) {
    decode();
    benchmark::DoNotOptimize(stream.Memory());
  }
  SetBytes(state);
}
BENCHMARK(BM_QuotedPrintableDecode)->Unit(benchmark::kMillisecond);

}  // namespace
