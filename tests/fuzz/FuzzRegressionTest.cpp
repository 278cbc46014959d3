#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/TestHelpers.h"

// The entry point of the fuzz target linked into this program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace nx {
namespace {

// The folder of inputs kept for the target, named by NX_FUZZ_INPUTS.
std::filesystem::path InputFolder() {
  const char* folder = std::getenv("NX_FUZZ_INPUTS");
  return folder != nullptr ? folder : "";
}

// Every file of the folder, read when the program starts, so that a new input
// needs no rebuild.
std::vector<std::string> InputNames() {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(InputFolder(), ignored)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FuzzRegressionFolder, HoldsInputs) {
  ASSERT_TRUE(std::filesystem::is_directory(InputFolder())) << "no folder " << InputFolder();
  EXPECT_FALSE(InputNames().empty());
}

class FuzzRegression : public testing::TestWithParam<std::string> {};

// The input runs through the target again and the target returns: a crash or
// a failed check of the target ends the program, the sanitizer preset reports
// leaks at the end, and a hang meets the test's time-out.
TEST_P(FuzzRegression, RunsThroughTheTargetWithoutACrashLeakOrHang) {
  const std::string bytes = test::ReadFile((InputFolder() / GetParam()).string());
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(InputNames()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
}  // namespace nx
