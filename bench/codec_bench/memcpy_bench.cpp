/*
 * Measures a plain 32 MiB copy between two buffers allocated before the timing starts.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The physical reference the codec figures are compared with.
void BM_Memcpy32MiB(benchmark::State& state) {
  const std::size_t size = 32u << 20;
  std::vector<char> source(size, 'x');
  // Filling with zeros touches the pages before timing.
  std::vector<char> target(size);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), size);
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the copied bytes as read, so the copy stays.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Memcpy32MiB)->Unit(benchmark::kMillisecond);

}  // namespace
