#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "codec/CpuFeatures.h"

namespace nx::test {

// Bytes given as hexadecimal pairs, e.g. "41 00".
inline std::string Hex(std::string_view pairs) {
  std::string bytes;
  for (std::size_t i = 0; i < pairs.size();) {
    if (pairs[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// A random string of length [0, maxLength] whose characters come from pool (any byte when empty).
inline std::string RandomString(std::mt19937& random, std::size_t maxLength, std::string_view pool = {}) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, pool.empty() ? 255 : pool.size() - 1);
  std::string text(length(random), '\0');
  for (char& ch : text) ch = pool.empty() ? static_cast<char>(pick(random)) : pool[pick(random)];
  return text;
}

// A test run on each set of kernels: the plain table paths of every codec (forced), the 16-byte
// kernels (AVX2 hidden) and all this processor offers. On a processor without some of them two
// runs take the same path. Instantiate with
// INSTANTIATE_TEST_SUITE_P(Paths, Suite, KernelPathValues(), KernelPathName).
class KernelPaths : public testing::TestWithParam<cpu::Paths> {
 protected:
  void SetUp() override { cpu::RestrictKernels(GetParam()); }
  void TearDown() override { cpu::RestrictKernels(cpu::Paths::All); }
};

inline auto KernelPathValues() { return testing::Values(cpu::Paths::Tables, cpu::Paths::UpToSsse3, cpu::Paths::All); }

inline std::string KernelPathName(const testing::TestParamInfo<cpu::Paths>& info) {
  switch (info.param) {
    case cpu::Paths::Tables:
      return "Tables";
    case cpu::Paths::UpToSsse3:
      return "UpToSsse3";
    case cpu::Paths::All:
      break;
  }
  return "All";
}

}  // namespace nx::test
