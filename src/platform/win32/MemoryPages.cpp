#include "platform/MemoryPages.h"

#include <cstdint>

#include "platform/win32/Windows.h"

namespace nx::platform {

void DiscardPages(char* begin, char* end) noexcept {
  constexpr std::uintptr_t page = 4096;
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end) / page * page;
  if (first >= last) return;
  void* const start = reinterpret_cast<void*>(first);
  const SIZE_T size = last - first;
  // The pages stay committed but need not be kept; unlocking pages that are
  // not locked takes them out of the working set at once.
  if (::VirtualAlloc(start, size, MEM_RESET, PAGE_READWRITE) != nullptr) ::VirtualUnlock(start, size);
}

}  // namespace nx::platform
