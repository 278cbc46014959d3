#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TestHelpers.h"

namespace nx::test {

// A fresh directory with a unique name under the system's temporary directory
// (or under parent), removed with its contents: where every test makes its files.
class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::random_device seed;
    path_ = parent / ("nx-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(File(name), std::ios::binary) << content;
    return File(name);
  }
  std::string Read(const std::string& name) const { return test::ReadFile(File(name)); }

 private:
  std::filesystem::path path_;
};

}  // namespace nx::test
