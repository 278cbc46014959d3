#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> limit{0};

constexpr std::size_t Header = 16;  // keeps the size and the alignment new promises

void* CountedAlloc(std::size_t size) {
  const std::size_t most = limit.load();
  if (most != 0 && inUse.load() + size > most) throw std::bad_alloc();
  auto* block = static_cast<char*>(std::malloc(size + Header));
  if (block == nullptr) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  const std::size_t now = inUse += size;
  std::size_t highest = peak.load();
  while (now > highest && !peak.compare_exchange_weak(highest, now)) {
  }
  return block + Header;
}

void CountedFree(void* pointer) noexcept {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - Header;
  inUse -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

namespace nx::test {

std::size_t HeapInUse() { return inUse; }
void ResetHeapPeak() { peak = inUse.load(); }
std::size_t HeapPeak() { return peak; }
void SetHeapLimit(std::size_t bytes) { limit = bytes; }

}  // namespace nx::test
