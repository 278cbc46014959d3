#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "codec/HTMLCodec.h"
#include "codec/URLCodec.h"

namespace {

constexpr std::size_t kTextSize = 32u << 20;

// 32 MiB of prose-like text, the same on every run: words of lower-case
// letters with some Latin-1 letters (2% of letters), punctuation after 10% of
// words, and between words mostly spaces, sometimes CR LF, a tab or one of the
// characters that markup and query strings escape.
const std::string& MixedText() {
  static const std::string text = [] {
    static const std::string letters = "eeeeeeettttaaaaooooiiinnnsssshhhrrrddllcumwfgypbvkjxqz";
    static const std::string latin1 = "\xE9\xE8\xFC\xC4\xF6\xE0\xE7\xDF\xA0\xD7";
    static const std::string punctuation = ".,;:!?'-()\"";
    static const std::string specials = "<>&%+=/#@~\t";
    std::mt19937 random(42);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> wordLength(1, 9);
    auto pick = [&random](const std::string& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::string result;
    result.reserve(kTextSize + 64);
    while (result.size() < kTextSize) {
      for (int n = wordLength(random); n > 0; --n) result += percent(random) < 2 ? pick(latin1) : pick(letters);
      if (percent(random) < 10) result += pick(punctuation);
      const int separator = percent(random);
      if (separator < 90) result += ' ';
      else if (separator < 95) result += "\r\n";
      else result += pick(specials);
    }
    result.resize(kTextSize);
    return result;
  }();
  return text;
}

// The output buffer is reused across iterations, as memcpy's is, so the figure
// is the codec's own work rather than the kernel's cost of fresh pages.
template <typename Codec>
void RunCodec(benchmark::State& state, const std::string& input, Codec codec) {
  std::string output;
  for (auto _ : state) {
    codec(input, output);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

const std::string& HTMLEncoded() {
  static const std::string encoded = nx::HTMLEncodeText(MixedText());
  return encoded;
}

const std::string& URLEncoded() {
  static const std::string encoded = nx::URLEncodeText(MixedText());
  return encoded;
}

void BM_HTMLEncodeText(benchmark::State& state) {
  RunCodec(state, MixedText(), [](const std::string& s, std::string& out) { nx::HTMLEncodeText(s, out); });
}

void BM_HTMLDecodeText(benchmark::State& state) {
  RunCodec(state, HTMLEncoded(), [](const std::string& s, std::string& out) { nx::HTMLDecodeText(s, out); });
}

void BM_URLEncodeText(benchmark::State& state) {
  RunCodec(state, MixedText(), [](const std::string& s, std::string& out) { nx::URLEncodeText(s, out); });
}

void BM_URLDecodeText(benchmark::State& state) {
  RunCodec(state, URLEncoded(), [](const std::string& s, std::string& out) { nx::URLDecodeText(s, out); });
}

// The value-returning form, which gets a fresh output string every call.
void BM_HTMLEncodeTextFreshOutput(benchmark::State& state) {
  const std::string& input = MixedText();
  for (auto _ : state) {
    std::string output = nx::HTMLEncodeText(input);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

BENCHMARK(BM_HTMLEncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLDecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_URLEncodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_URLDecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HTMLEncodeTextFreshOutput)->Unit(benchmark::kMillisecond);

}  // namespace
