/*
 * Measures how fast whole files are encoded and decoded on disk, beside a plain stream copy as the
 * lower bound. The first benchmark to ask for the shared files builds them; later ones reuse them,
 * and they are deleted at program exit. Every conversion goes through one helper that names an
 * input and an output file and calls the chosen member.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/Stream.h"
#include "expert/ConvAuto.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t PayloadBytes = 8 << 20;

// An 8 MiB file of random bytes, its base64 and uuencoded forms, made once.
struct Files {
  // Must stay the first member: the initializers of the three paths below read it.
  fs::path dir = fs::temp_directory_path() / "nx_expert_bench";
  std::string payload = (dir / "payload.bin").string();
  std::string base64 = (dir / "payload.b64").string();
  std::string uu = (dir / "payload.uue").string();

  Files() {
    fs::create_directories(dir);
    // The fixed seed gives the same payload on every run, so timings can be compared.
    std::mt19937 random(1);
    std::string bytes(PayloadBytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    // The temporary stream is closed at the end of this statement, so the payload is complete
    // before the encoders open it.
    std::ofstream(payload, std::ios::binary) << bytes;
    Run(&nx::TExpert::Base64EncodeFile, payload, base64);
    Run(&nx::TExpert::UUEncodeFile, payload, uu);
  }
  ~Files() { fs::remove_all(dir); }

  static bool Run(bool (nx::TExpert::*member)(), const std::string& input, const std::string& output) {
    nx::TExpert expert;
    expert.SetInputFileName(input);
    expert.SetOutputFileName(output);
    return (expert.*member)();
  }
};

Files& Shared() {
  // Built on the first call, which comes before the caller's timed loop, so making the files is
  // not measured.
  static Files files;
  return files;
}

void Convert(benchmark::State& state, bool (nx::TExpert::*member)(), const std::string& input) {
  const std::string output = (Shared().dir / "out.bin").string();
  for (auto _ : state) {
    if (!Files::Run(member, input, output)) state.SkipWithError("conversion failed");
  }
  // Decoders also count the 8 MiB payload, not their longer encoded input, so all rates share one
  // unit.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(PayloadBytes));
}

// The floor: copying the payload file through the same file streams.
void BM_CopyFile(benchmark::State& state) {
  const std::string output = (Shared().dir / "copy.bin").string();
  for (auto _ : state) {
    nx::TFileStream input(Shared().payload, nx::FileMode::OpenRead);
    nx::TFileStream copy(output, nx::FileMode::Create);
    copy.CopyFrom(input, 0);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(PayloadBytes));
}

void BM_Base64EncodeFile(benchmark::State& state) { Convert(state, &nx::TExpert::Base64EncodeFile, Shared().payload); }
void BM_Base64DecodeFile(benchmark::State& state) { Convert(state, &nx::TExpert::Base64DecodeFile, Shared().base64); }
void BM_UUEncodeFile(benchmark::State& state) { Convert(state, &nx::TExpert::UUEncodeFile, Shared().payload); }
void BM_UUDecodeFile(benchmark::State& state) { Convert(state, &nx::TExpert::UUDecodeFile, Shared().uu); }

BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64EncodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64DecodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UUEncodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UUDecodeFile)->Unit(benchmark::kMillisecond);

}  // namespace
