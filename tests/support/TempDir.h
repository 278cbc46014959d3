#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// A TempDir that is the process's temporary directory ($TMPDIR) while it
// lives, so that the temporary files the code makes for itself land there and
// can be looked for without a look at anyone else's files.
class SystemTempDir : public TempDir {
 public:
  SystemTempDir() {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", Path().c_str(), 1);
  }
  ~SystemTempDir() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace nx::test
