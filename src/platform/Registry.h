#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nx::platform {

// The classes root of the system registry. On Windows it is the system's
// own (see win32/Registry.cpp); elsewhere it is kept in a plain text file:
//
//   [CLSID\{...}\InprocServer32]
//   @="/path/libNewsvane.so"
//   "ThreadingModel"="Apartment"
//
// A key is a backslash-separated path; its values are strings, "@" naming the
// default value. Key and value names compare without regard to letter case;
// keys keep the order in which they were created.
class TRegistry {
 public:
  struct TValue {
    std::string name;  // empty for the default value
    std::string data;
  };
  struct TKey {
    std::string path;
    std::vector<TValue> values;
  };

  // AUTOMATION_REGISTRY when set; otherwise automation/registry.reg in
  // $XDG_CONFIG_HOME, or in ~/.config when that is unset.
  static std::string DefaultPath();

  // Reads the file at path; a missing file is an empty registry. Throws
  // std::runtime_error when the file cannot be read or is malformed.
  explicit TRegistry(std::string path);

  // Runs change on the registry at path and writes the result back, holding
  // an exclusive lock on path + ".lock" so that concurrent editors do not
  // lose each other's entries.
  static void Edit(const std::string& path, const std::function<void(TRegistry&)>& change);

  const std::vector<TKey>& Keys() const { return keys_; }
  const TKey* FindKey(const std::string& path) const;
  std::optional<std::string> Value(const std::string& key, const std::string& name) const;

  // Creates the key when missing, then sets (or adds) the value.
  void SetValue(const std::string& key, const std::string& name, const std::string& data);
  // Removes a key and its values; false when it is missing. Throws
  // std::runtime_error when the key still has subkeys.
  bool DeleteKey(const std::string& path);

  // Writes a temporary file beside the registry file and renames it over it.
  void Save() const;

 private:
  void Load();

  std::string path_;
  std::vector<TKey> keys_;
};

}  // namespace nx::platform
