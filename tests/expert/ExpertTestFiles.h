#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/TempDir.h"
#include "../support/TestHelpers.h"

namespace nx::test {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::filesystem::path DataFile(const std::string& name) {
  return std::filesystem::path(NX_TEST_DATA_DIR) / "expert" / name;
}

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  // The path of name inside the test's directory.
  std::string In(const std::string& name) const { return temp_.File(name); }
  // The directory with its trailing delimiter, as OutputPath keeps it.
  std::string DirSlash() const { return temp_.Path().string() + "/"; }

  TempDir temp_;
  const std::filesystem::path& dir_ = temp_.Path();
};

}  // namespace nx::test
