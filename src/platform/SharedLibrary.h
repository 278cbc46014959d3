#pragma once

#include <string>

namespace nx::platform {

// A shared library loaded for the lifetime of this object (or for the
// process, after Leak): the script host and the registration tool use it to
// reach a server's exports.
class TSharedLibrary {
 public:
  // Throws std::runtime_error with the loader's message when loading fails.
  explicit TSharedLibrary(const std::string& path);
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // The exported function name; throws std::runtime_error when it is missing.
  template <class Function>
  Function Export(const std::string& name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* Symbol(const std::string& name) const;

  void* handle_;
};

}  // namespace nx::platform
