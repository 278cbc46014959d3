// Reads arbitrary text as a Date header; never fails, and a moment it reads
// lies within the years it accepts (1900 to 9999, a day of zone either side).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "message/DateHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::int64_t> seconds =
      nx::ParseDateHeader(std::string_view(reinterpret_cast<const char*>(data), size));
  constexpr std::int64_t earliest = -2208988800 - 86400, latest = 253402300799 + 86400;
  if (seconds && (*seconds < earliest || *seconds > latest)) __builtin_trap();
  return 0;
}
