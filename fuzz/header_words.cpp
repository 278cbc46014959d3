// Decodes arbitrary header values: as bytes the result is never longer than the value; as text
// it is always valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Exception.h"
#include "codec/HeaderWords.h"
#include "platform/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  try {
    if (nx::DecodeHeaderWords(value).size() > value.size()) __builtin_trap();
    if (!nx::platform::IsValidUtf8(nx::DecodeHeaderText(value, nx::TTextForm::Utf8))) __builtin_trap();
  } catch (const nx::EInOutError&) {
  }
  return 0;
}
