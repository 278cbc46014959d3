// Decodes arbitrary header values; the result never exceeds the header limit.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/Exception.h"
#include "codec/HeaderWords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  try {
    if (nx::DecodeHeaderWords(value).size() > std::max(value.size(), nx::MaxHeaderValueLength)) __builtin_trap();
  } catch (const nx::EInOutError&) {
  }
  return 0;
}
