/*
 * Allocates, measures and frees UTF-16 strings that carry their length in front. One malloc block
 * holds a 32-bit byte count, the characters and a terminator. Callers hold a pointer to the
 * characters, so SysStringLen and SysFreeString step back to the count to find the block.
 */
#include "platform/AutoString.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace nx::platform {

namespace {

std::uint32_t* Prefix(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const std::size_t bytes = std::size_t{length} * sizeof(OLECHAR);
  // Three characters take 4 + 6 + 2 = 12 bytes; the prefix then holds 6, leaving out the
  // terminator.
  auto* block = static_cast<std::uint32_t*>(
      std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  block[0] = static_cast<std::uint32_t>(bytes);
  auto* chars = reinterpret_cast<OLECHAR*>(block + 1);
  if (text != nullptr && length > 0) std::memcpy(chars, text, bytes);
  else if (length > 0) std::memset(chars, 0, bytes);
  chars[length] = u'\0';
  return chars;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(Prefix(text));
}

UINT SysStringLen(BSTR text) {
  return text == nullptr ? 0 : *Prefix(text) / sizeof(OLECHAR);
}

BSTR AllocBstr(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::u16string BstrText(BSTR text) {
  return text == nullptr ? std::u16string() : std::u16string(text, SysStringLen(text));
}

}  // namespace nx::platform
