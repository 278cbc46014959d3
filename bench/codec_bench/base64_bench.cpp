#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "codec/Base64.h"

namespace {

constexpr std::size_t kSize = 32u << 20;
constexpr std::size_t kChunk = 57;
constexpr std::size_t kLine = 76;

const std::string& Data() {
  static const std::string data = [] {
    std::mt19937 random(1);
    std::string bytes(kSize, '\0');
    for (char& ch : bytes) ch = static_cast<char>(random());
    return bytes;
  }();
  return data;
}

// The data as 76-character lines, back to back without line ends.
const std::string& Lines() {
  static const std::string lines = [] {
    std::string out;
    const std::string& data = Data();
    for (std::size_t i = 0; i < data.size(); i += kChunk) {
      nx::EncodeBase64Line(std::string_view(data).substr(i, kChunk), out);
    }
    return out;
  }();
  return lines;
}

// Figures are bytes of binary data per second in both directions.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

// Lines written one after another into one buffer the caller sized once.
void BM_EncodeBase64Line(benchmark::State& state) {
  const std::string_view data = Data();
  std::string out(Lines().size(), '\0');
  for (auto _ : state) {
    char* dst = out.data();
    for (std::size_t i = 0; i < data.size(); i += kChunk) dst += nx::EncodeBase64Line(data.substr(i, kChunk), dst);
    benchmark::DoNotOptimize(dst);
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeBase64Line)->Unit(benchmark::kMillisecond);

void BM_DecodeBase64Line(benchmark::State& state) {
  const std::string_view lines = Lines();
  std::string out(lines.size(), '\0');
  for (auto _ : state) {
    char* dst = out.data();
    for (std::size_t i = 0; i < lines.size(); i += kLine) dst += nx::DecodeBase64Line(lines.substr(i, kLine), dst);
    benchmark::DoNotOptimize(dst);
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeBase64Line)->Unit(benchmark::kMillisecond);

// The same, appending to a std::string reserved once.
void BM_EncodeBase64LineAppend(benchmark::State& state) {
  const std::string_view data = Data();
  std::string out;
  out.assign(Lines().size(), '\0');  // pages touched before timing, as memcpy's target is
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < data.size(); i += kChunk) nx::EncodeBase64Line(data.substr(i, kChunk), out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeBase64LineAppend)->Unit(benchmark::kMillisecond);

void BM_DecodeBase64LineAppend(benchmark::State& state) {
  const std::string_view lines = Lines();
  std::string out;
  // The decoder sizes for a whole line before it knows the pad; the pages are touched before
  // timing, as memcpy's target is.
  out.assign(kSize + kLine, '\0');
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < lines.size(); i += kLine) nx::DecodeBase64Line(lines.substr(i, kLine), out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeBase64LineAppend)->Unit(benchmark::kMillisecond);

void BM_EncodeBase64Text(benchmark::State& state) {
  const std::string_view data = Data();
  std::string out;
  out.assign(Lines().size(), '\0');  // pages touched before timing, as memcpy's target is
  for (auto _ : state) {
    out.clear();
    nx::EncodeBase64Text(data, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeBase64Text)->Unit(benchmark::kMillisecond);

void BM_DecodeBase64Text(benchmark::State& state) {
  const std::string encoded = nx::EncodeBase64Text(Data());
  std::string out;
  out.assign(encoded.size(), '\0');  // pages touched before timing, as memcpy's target is
  for (auto _ : state) {
    out.clear();
    nx::DecodeBase64Text(encoded, out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeBase64Text)->Unit(benchmark::kMillisecond);

// The forms that return a new string: the same work plus a fresh 32/43 MiB allocation per call,
// whose first-touch page faults dominate on a virtual machine.
void BM_EncodeBase64TextNewString(benchmark::State& state) {
  const std::string_view data = Data();
  for (auto _ : state) {
    std::string out = nx::EncodeBase64Text(data);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_EncodeBase64TextNewString)->Unit(benchmark::kMillisecond);

void BM_DecodeBase64TextNewString(benchmark::State& state) {
  const std::string encoded = nx::EncodeBase64Text(Data());
  for (auto _ : state) {
    std::string out = nx::DecodeBase64Text(encoded);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_DecodeBase64TextNewString)->Unit(benchmark::kMillisecond);

}  // namespace
