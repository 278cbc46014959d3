/*
 * Measures uuencoding and decoding line by line over 32 MiB of pseudo-random bytes. The data is
 * built once, on first use, and shared by the benchmarks, which cut it into 45-byte chunks.
 * Encoding is timed both into a presized buffer, where each call's return value moves the write
 * position, and by appending to a string.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "codec/UUCode.h"

namespace {

constexpr std::size_t kSize = 32u << 20;
constexpr std::size_t kChunk = 45;

const std::string& Data() {
  // The fixed seed gives the same bytes on every run, so figures stay comparable.
  static const std::string data = [] {
    std::mt19937 random(2);
    std::string bytes(kSize, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random());
    return bytes;
  }();
  return data;
}

// Figures are bytes of binary data per second in both directions.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// Lines written one after another into one buffer the caller sized once.
void BM_EncodeUULine(benchmark::State& state) {
  const std::string_view data = Data();
  // A full chunk takes 61 characters, one for the length and 60 for the data. 32 MiB is 745,654
  // full chunks and 2 bytes over; the extra 61 covers that short last line.
  std::string out(kSize / kChunk * 61 + 61, '\0');
  for (auto _ : state) {
    char* dst = out.data();
    for (std::size_t i = 0; i < data.size(); i += kChunk) dst += nx::EncodeUULine(data.substr(i, kChunk), dst);
    benchmark::DoNotOptimize(dst);
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeUULine)->Unit(benchmark::kMillisecond);

void BM_DecodeUULine(benchmark::State& state) {
  const std::string_view data = Data();
  std::vector<std::string> lines;
  // Lines are encoded before the loop, so only decoding is timed.
  for (std::size_t i = 0; i < data.size(); i += kChunk) lines.push_back(nx::EncodeUULine(data.substr(i, kChunk)));
  std::string out(kSize + kChunk, '\0');
  for (auto _ : state) {
    char* dst = out.data();
    for (const std::string& line : lines) dst += nx::DecodeUULine(line, dst);
    benchmark::DoNotOptimize(dst);
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeUULine)->Unit(benchmark::kMillisecond);

// The same, appending to a std::string reserved once.
void BM_EncodeUULineAppend(benchmark::State& state) {
  const std::string_view data = Data();
  std::string out;
  out.reserve(kSize / kChunk * 61 + 128);
  for (auto _ : state) {
    // Emptied but not released, so the reserved space serves every pass.
    out.clear();
    for (std::size_t i = 0; i < data.size(); i += kChunk) nx::EncodeUULine(data.substr(i, kChunk), out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeUULineAppend)->Unit(benchmark::kMillisecond);

}  // namespace
