#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "codec/Crc32.h"
#include "codec/YEnc.h"

namespace {

constexpr std::size_t kSize = 32u << 20;

const std::string& Data() {
  static const std::string data = [] {
    std::mt19937 random(3);
    std::string bytes(kSize, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random());
    return bytes;
  }();
  return data;
}

const std::string& Encoded() {
  static const std::string text = [] {
    std::string lines;
    nx::TYEncEncoder().Encode(Data(), true, lines);
    return lines;
  }();
  return text;
}

// Every case takes its input from these before its timed loop: the first call builds it.

// Figures are bytes of binary data per second in both directions, as for uuencode.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// Lines of 128 characters with their CR LF, written into one buffer the caller sized once.
void BM_YEncEncode(benchmark::State& state) {
  const std::string& data = Data();
  nx::TYEncEncoder sizing;
  std::string out(sizing.MaxEncodedSize(kSize), '\0');
  for (auto _ : state) {
    nx::TYEncEncoder encoder;
    benchmark::DoNotOptimize(encoder.Encode(data, true, out.data()));
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}
BENCHMARK(BM_YEncEncode)->Unit(benchmark::kMillisecond);

// The same, appended to a string reused (and warmed) from call to call, which grows as it is written.
void BM_YEncEncodeAppend(benchmark::State& state) {
  const std::string& data = Data();
  std::string out;
  nx::TYEncEncoder().Encode(data, true, out);
  for (auto _ : state) {
    out.clear();
    nx::TYEncEncoder().Encode(data, true, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_YEncEncodeAppend)->Unit(benchmark::kMillisecond);

void BM_YEncDecode(benchmark::State& state) {
  const std::string& text = Encoded();
  std::string out;
  nx::DecodeYEncData(text, out);
  if (out != Data()) state.SkipWithError("decoded data differ from the encoded data");
  for (auto _ : state) {
    out.clear();
    nx::DecodeYEncData(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_YEncDecode)->Unit(benchmark::kMillisecond);

// The check every decoded block gets.
void BM_Crc32(benchmark::State& state) {
  const std::string& data = Data();
  std::uint32_t crc = 0;
  for (auto _ : state) {
    crc = nx::Crc32(data, crc);
    benchmark::DoNotOptimize(crc);
  }
  SetBytes(state);
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

}  // namespace
