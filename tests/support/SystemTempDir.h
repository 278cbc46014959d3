#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"

namespace nx::test {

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
