// On Windows the registry is the system's classes root: values are written
// and keys deleted there at once, Keys() and FindKey tell what this object
// wrote, and Value reads the system's data.
#include "platform/Registry.h"

#include <algorithm>
#include <stdexcept>

#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

// The registry ignores case in key and value names, so "Foo" and "foo" must count as one entry in
// keys_ too.
bool SameName(const std::string& a, const std::string& b) { return ::lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The registry functions take a null name for a key's default value, which callers here write as
// an empty name.
const char* ValueName(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

}  // namespace

std::string TRegistry::DefaultPath() { return "HKEY_CLASSES_ROOT"; }

TRegistry::TRegistry(std::string path) : path_(std::move(path)) {}

// An exception from change skips Save and passes to the caller, but the writes change had already
// made stay in the system.
void TRegistry::Edit(const std::string& path, const std::function<void(TRegistry&)>& change) {
  TRegistry registry(path);
  change(registry);
  registry.Save();
}

// The pointer leads into keys_, so use it before the next SetValue or DeleteKey, which may move or
// remove the entry.
const TRegistry::TKey* TRegistry::FindKey(const std::string& path) const {
  for (const TKey& key : keys_)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

std::optional<std::string> TRegistry::Value(const std::string& key, const std::string& name) const {
  DWORD size = 0;
  // The first call asks only for the size and the second fetches the text. RRF_RT_REG_SZ makes a
  // value of another type fail, and a failure of either call gives nullopt.
  if (::RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), ValueName(name), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (::RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), ValueName(name), RRF_RT_REG_SZ, nullptr, data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The size counts the terminating zero: "abc" is reported as 4 bytes and cut to 3 here.
  data.resize(size > 0 ? size - 1 : 0);
  return data;
}

// The system is written first, so a failed write throws before keys_ changes.
void TRegistry::SetValue(const std::string& key, const std::string& name, const std::string& data) {
  HKEY handle = nullptr;
  LSTATUS status = ::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, &handle, nullptr);
  if (status == ERROR_SUCCESS) {
    // REG_SZ data is stored with its terminating zero, hence the added byte.
    status = ::RegSetValueExA(handle, ValueName(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1));
    ::RegCloseKey(handle);
  }
  if (status != ERROR_SUCCESS)
    throw std::runtime_error("registry: cannot write " + key + " (error " + std::to_string(status) + ")");

  auto found = std::find_if(keys_.begin(), keys_.end(), [&](const TKey& known) { return SameName(known.path, key); });
  TKey* written = found != keys_.end() ? &*found : &keys_.emplace_back(TKey{key, {}});
  for (TValue& value : written->values) {
    if (SameName(value.name, name)) {
      value.data = data;
      return;
    }
  }
  written->values.push_back({name, data});
}

bool TRegistry::DeleteKey(const std::string& path) {
  HKEY handle = nullptr;
  // A key that cannot be opened gives false, while failures after this point throw.
  if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  const LSTATUS status =
      ::RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
  ::RegCloseKey(handle);
  if (status != ERROR_SUCCESS || subkeys > 0) throw std::runtime_error("registry: key has subkeys: " + path);
  if (::RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str()) != ERROR_SUCCESS)
    throw std::runtime_error("registry: cannot delete " + path);
  // The record is dropped only once the system has deleted the key, so a failed deletion leaves
  // keys_ as it was.
  std::erase_if(keys_, [&](const TKey& key) { return SameName(key.path, path); });
  return true;
}

// Every change went to the system when it was made.
void TRegistry::Save() const {}

}  // namespace nx::platform
