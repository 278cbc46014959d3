#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"

namespace nx::test {

// A TempDir that is the process's temporary directory while it lives, so that
// the temporary files the code makes for itself land there and can be looked
// for without a look at anyone else's files.
class SystemTempDir : public TempDir {
 public:
  SystemTempDir() {
    if (const char* old = std::getenv(Variable)) old_ = old;
    Set(Path().string());
  }
  ~SystemTempDir() {
    if (old_) {
      Set(*old_);
    } else {
      Unset();
    }
  }

 private:
  // Windows takes the directory from TMP (through the C runtime, which passes
  // it on to the system's environment), POSIX from TMPDIR.
#ifdef _WIN32
  static constexpr const char* Variable = "TMP";
  static void Set(const std::string& value) { _putenv_s(Variable, value.c_str()); }
  static void Unset() { _putenv_s(Variable, ""); }
#else
  static constexpr const char* Variable = "TMPDIR";
  static void Set(const std::string& value) { setenv(Variable, value.c_str(), 1); }
  static void Unset() { unsetenv(Variable); }
#endif

  std::optional<std::string> old_;
};

}  // namespace nx::test
