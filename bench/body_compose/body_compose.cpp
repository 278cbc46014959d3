// Composing a post body: splitting script text into lines, wrapping them, and
// joining a fetched body back into one text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "news/BodyComposer.h"
#include "news/BodyText.h"

namespace {

// range(0) lines of about 200 characters of five-letter words.
std::vector<std::string> ProseLines(std::int64_t count) {
  // Each pass adds six characters until at least 200 are reached, so a line is 34 * 6 = 204
  // characters long and ends in a space.
  std::string line;
  while (line.size() < 200) line += "words ";
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

// Every line gets a CR LF, the last one too, so 100 lines make 100 * 206 = 20,600 bytes.
std::string ProseText(std::int64_t count) {
  std::string text;
  for (const std::string& line : ProseLines(count)) text += line + "\r\n";
  return text;
}

void BM_AppendBodyText(benchmark::State& state) {
  const std::string text = ProseText(state.range(0));
  for (auto _ : state) {
    // The list starts empty on each pass, so its growth and release are part of the measured time.
    std::vector<std::string> lines;
    nx::AppendBodyText(lines, text);
    benchmark::DoNotOptimize(lines.data());
  }
  // Counts the CR LF pairs as well, while the benchmarks below count only the 204 characters of
  // each line.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_AppendBodyText)->Arg(100)->Arg(10000);

void BM_ComposeBodyWrapped(benchmark::State& state) {
  const std::vector<std::string> lines = ProseLines(state.range(0));
  for (auto _ : state) {
    std::vector<std::string> body = nx::ComposeBody(lines, true, 70);
    benchmark::DoNotOptimize(body.data());
  }
  // Reading lines[0] needs at least one line, so an argument of 0 must not be registered.
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(lines[0].size()));
}
BENCHMARK(BM_ComposeBodyWrapped)->Arg(100)->Arg(10000);

void BM_ComposeBodyUnwrapped(benchmark::State& state) {
  const std::vector<std::string> lines = ProseLines(state.range(0));
  for (auto _ : state) {
    // Same input and width as the wrapped run with only the flag changed, so the two can be
    // compared at 10,000 lines.
    std::vector<std::string> body = nx::ComposeBody(lines, false, 70);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(lines[0].size()));
}
BENCHMARK(BM_ComposeBodyUnwrapped)->Arg(10000);

void BM_JoinBodyText(benchmark::State& state) {
  const std::vector<std::string> lines = ProseLines(state.range(0));
  for (auto _ : state) {
    std::string text = nx::JoinBodyText(lines);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<std::int64_t>(lines[0].size()));
}
BENCHMARK(BM_JoinBodyText)->Arg(100)->Arg(10000);

}  // namespace
