/*
 * Measures reading lines from an in-memory stream: as views, as copies into a string, and as one
 * line that has no end. Each benchmark loads its text once, untimed, then rewinds and reads it
 * through in every iteration.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/LineStream.h"

namespace {

// A 20 MiB article body of 76-byte lines, read line by line as the decoder does.
std::string ArticleText(std::size_t bytes) {
  std::string text;
  // The last line may overshoot: 20 MiB takes 275942 lines, 72 bytes more than asked. The spare 80
  // covers that without regrowing the buffer.
  text.reserve(bytes + 80);
  while (text.size() < bytes) text += std::string(74, 'M') + "\r\n";
  return text;
}

void BM_ReadLineView(benchmark::State& state) {
  nx::TLineStream stream;
  stream.Assign(ArticleText(20u << 20));
  for (auto _ : state) {
    // The previous pass left the stream at its end; without the rewind later passes would read
    // nothing.
    stream.Reset();
    std::size_t lines = 0;
    while (!stream.Eof()) {
      benchmark::DoNotOptimize(stream.ReadLineView());
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}
BENCHMARK(BM_ReadLineView)->Unit(benchmark::kMillisecond);

void BM_ReadLineCopy(benchmark::State& state) {
  nx::TLineStream stream;
  stream.Assign(ArticleText(20u << 20));
  // Kept outside the loop so its buffer can be reused from line to line.
  std::string line;
  for (auto _ : state) {
    stream.Reset();
    while (!stream.Eof()) stream.ReadLine(line);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}
BENCHMARK(BM_ReadLineCopy)->Unit(benchmark::kMillisecond);

// One line without an end: the long-line path.
void BM_ReadOneHugeLine(benchmark::State& state) {
  nx::TLineStream stream;
  stream.Assign(std::string(20u << 20, 'x'));
  for (auto _ : state) {
    stream.Reset();
    benchmark::DoNotOptimize(stream.ReadLineView());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}
BENCHMARK(BM_ReadOneHugeLine)->Unit(benchmark::kMillisecond);

}  // namespace
