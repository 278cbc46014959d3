// Parses arbitrary header values as addresses; never fails, fields stay short.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "message/nxmsgcls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nx::TnxMailAddress address;
  nx::ParseAddress(std::string_view(reinterpret_cast<const char*>(data), size), address);
  if (address.Name().size() > nx::MaxShortField || address.Address().size() > nx::MaxShortField) __builtin_trap();
  return 0;
}
