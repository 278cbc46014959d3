#include <chrono>
#include <thread>

#include "platform/SharedFile.h"

namespace nx::platform {

bool WaitForFileAccess(const std::string& fileName, TOpenMode mode, TTextForm form) {
  constexpr auto limit = std::chrono::seconds(10);
  constexpr auto step = std::chrono::milliseconds(10);
  // A monotonic clock, so that a change of the time of day neither cuts the
  // wait short nor stretches it.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start <= limit) {
    std::this_thread::sleep_for(step);
    TSharedFile probe;
    if (probe.Open(fileName, mode, form) == 0) return true;
  }
  return false;
}

}  // namespace nx::platform
