/*
 * Keeps a registry as an in-memory list of keys with named string values, read from one text file
 * and written back whole. Edit is the path for a lasting change: it takes a lock, loads the file,
 * lets the callback change the object and saves it. SetValue and DeleteKey on their own touch only
 * memory until Save runs. Keys and value names are compared without regard to case, while the
 * stored spelling is kept.
 */
#include "platform/Registry.h"

#include "platform/AsciiCase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nx::platform {

namespace {

// Escapes backslashes and quotes, and writes a newline as the two characters \n, because Load
// reads line by line and a raw newline would split the value. Unquote reverses this.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    if (c == '\n') quoted += "\\n";
    else quoted += c;
  }
  return quoted + '"';
}

// Reads a quoted string starting at line[pos]; pos ends after the closing quote.
std::string Unquote(const std::string& line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') throw std::runtime_error("registry: quote expected");
  std::string text;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') return ++pos, text;
    // The character after a backslash is taken as it is, except that n becomes a newline. An
    // escaped backslash followed by n therefore reads back as a backslash and the letter n.
    if (c == '\\' && ++pos < line.size()) c = line[pos] == 'n' ? '\n' : line[pos];
    text += c;
  }
  throw std::runtime_error("registry: unterminated string");
}

// Holds an exclusive advisory lock on a file for its lifetime.
class TFileLock {
 public:
  explicit TFileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
      // The destructor does not run when a constructor throws, so the descriptor has to be closed
      // here.
      if (fd_ >= 0) ::close(fd_);
      throw std::runtime_error("registry: cannot lock " + path);
    }
  }
  // Closing the descriptor also releases the lock.
  ~TFileLock() { ::close(fd_); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::string TRegistry::DefaultPath() {
  // A variable that is set but empty counts as unset, here and below.
  if (const char* path = std::getenv("AUTOMATION_REGISTRY"); path && *path) return path;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) config = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) config = std::string(home) + "/.config";
  else config = ".config";
  return config + "/automation/registry.reg";
}

TRegistry::TRegistry(std::string path) : path_(std::move(path)) { Load(); }

void TRegistry::Edit(const std::string& path, const std::function<void(TRegistry&)>& change) {
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  // The lock is on a file beside the registry, because Save renames a new file over the registry
  // and a lock on the old one would no longer keep others out.
  TFileLock lock(path + ".lock");
  // Loading after the lock is held picks up what the previous holder saved. If the callback
  // throws, Save is skipped and the file stays as it was.
  TRegistry registry(path);
  change(registry);
  registry.Save();
}

void TRegistry::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    // A missing file means an empty registry, but one that exists and cannot be read must stop
    // here, or a later Save would replace it with nearly nothing.
    if (std::filesystem::exists(path_)) throw std::runtime_error("registry: cannot read " + path_);
    return;
  }
  std::string line;
  TKey* key = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      keys_.push_back({line.substr(1, line.size() - 2), {}});
      key = &keys_.back();
      continue;
    }
    if (key == nullptr) throw std::runtime_error("registry: value outside a key");
    std::size_t pos = 0;
    std::string name;
    // The @ sign stands for the unnamed value, whose name stays empty; Save writes it the same
    // way.
    if (line[0] == '@') pos = 1;
    else name = Unquote(line, pos);
    if (pos >= line.size() || line[pos] != '=') throw std::runtime_error("registry: '=' expected");
    ++pos;
    std::string data = Unquote(line, pos);
    key->values.push_back({std::move(name), std::move(data)});
  }
}

const TRegistry::TKey* TRegistry::FindKey(const std::string& path) const {
  for (const auto& key : keys_)
    if (ascii::EqualNoCase(key.path, path)) return &key;
  return nullptr;
}

std::optional<std::string> TRegistry::Value(const std::string& key, const std::string& name) const {
  if (const TKey* found = FindKey(key))
    for (const auto& value : found->values)
      if (ascii::EqualNoCase(value.name, name)) return value.data;
  return std::nullopt;
}

void TRegistry::SetValue(const std::string& key, const std::string& name, const std::string& data) {
  auto found = std::find_if(keys_.begin(), keys_.end(), [&](const TKey& k) { return ascii::EqualNoCase(k.path, key); });
  if (found == keys_.end()) found = keys_.insert(keys_.end(), TKey{key, {}});
  for (auto& value : found->values)
    if (ascii::EqualNoCase(value.name, name)) return void(value.data = data);
  found->values.push_back({name, data});
}

bool TRegistry::DeleteKey(const std::string& path) {
  // The trailing backslash limits the match to real subkeys: A\B\C blocks deleting A\B, but A\BC
  // does not.
  const std::string prefix = path + "\\";
  for (const auto& key : keys_)
    if (key.path.size() > prefix.size() && ascii::EqualNoCase(key.path.substr(0, prefix.size()), prefix))
      throw std::runtime_error("registry: key has subkeys: " + path);
  const auto found = std::find_if(keys_.begin(), keys_.end(), [&](const TKey& k) { return ascii::EqualNoCase(k.path, path); });
  if (found == keys_.end()) return false;
  keys_.erase(found);
  return true;
}

void TRegistry::Save() const {
  // The temporary file lies beside the target so that the rename stays within one file system and
  // replaces the old file in one step.
  const std::string temp = path_ + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "; Automation classes root: written by the servers' self-registration.\n";
    for (const auto& key : keys_) {
      out << '\n' << '[' << key.path << "]\n";
      for (const auto& value : key.values)
        out << (value.name.empty() ? std::string("@") : Quote(value.name)) << '=' << Quote(value.data) << '\n';
    }
    // Flushing first brings out errors of buffered writes before the state is tested.
    out.flush();
    if (!out) {
      std::filesystem::remove(temp);
      throw std::runtime_error("registry: cannot write " + temp);
    }
  }
  std::filesystem::rename(temp, path_);
}

}  // namespace nx::platform
