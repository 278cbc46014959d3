#include "core/GenSuppt.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/FileTypes.h"
#include "platform/LastError.h"
#include "platform/Process.h"

namespace nx {

namespace {

constexpr std::size_t kMaxNameLength = 260;
constexpr auto kFileAccessLimit = std::chrono::seconds(10);
constexpr auto kFileAccessStep = std::chrono::milliseconds(10);

std::size_t LastDelimiter(std::string_view path) { return path.find_last_of("\\:"); }

}  // namespace

std::string AddBackslash(std::string_view path) {
  if (path.empty() || path.back() == '\\') return std::string(path);
  return std::string(path) + '\\';
}

std::string DirOfPath(std::string_view path) {
  const std::size_t last = LastDelimiter(path);
  if (last == std::string_view::npos) return {};
  if (last == 0) return std::string(path.substr(0, 1));
  if (path[last] == ':') return std::string(path.substr(0, last + 1));
  if (path[last - 1] == ':') return std::string(path.substr(0, last + 1));
  return std::string(path.substr(0, last));
}

std::string NameOfPath(std::string_view path) {
  const std::size_t last = LastDelimiter(path);
  const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  return std::string(name.substr(0, kMaxNameLength));
}

std::string NameOfAnyPath(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ContentTypeOfFile(std::string_view fileName) {
  // The extension with its point; a point inside a directory name is none.
  const std::size_t dot = fileName.find_last_of(".\\:/");
  if (dot != std::string_view::npos && fileName[dot] == '.') {
    std::string type = platform::ContentTypeForExtension(fileName.substr(dot));
    if (!type.empty()) return type;
  }
  return "application/octet-stream";
}

bool WaitForFileAccess(const std::string& fileName, platform::TOpenMode mode) {
  // A monotonic clock, so that a change of the time of day neither cuts the
  // wait short nor stretches it.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start <= kFileAccessLimit) {
    std::this_thread::sleep_for(kFileAccessStep);
    platform::TSharedFile probe;
    if (probe.Open(fileName, mode) == 0) return true;
  }
  return false;
}

int OpenTextShared(TTextFile& file) {
  return file.Open({platform::FileAccess::Read, platform::FileShare::DenyWrite});
}

std::int32_t RunAndWait(std::string_view commandLine, std::int16_t /*show*/, std::int32_t timeoutMs,
                        const std::string& directory) {
  const auto arguments = platform::SplitCommandLine(commandLine);
  if (!arguments) {
    platform::SetLastError(EINVAL);
    return platform::kWaitFailed;
  }
  return platform::SpawnAndWait(*arguments, directory, timeoutMs);
}

}  // namespace nx
