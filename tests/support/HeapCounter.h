#pragma once

#include <cstddef>

// Heap use of a whole test program, counted by replacing the global operator
// new and delete. Only a program built with HeapCounter.cpp among its own
// sources counts; it is kept out of the support library so that no other
// program gets the replacement by linking it.
namespace nx::test {

std::size_t HeapInUse();
// Starts a new peak at the bytes in use now.
void ResetHeapPeak();
std::size_t HeapPeak();
// Fails every allocation that would bring the bytes in use above limit with
// std::bad_alloc, as a process under a memory cap sees it; 0 lifts the limit.
void SetHeapLimit(std::size_t limit);

}  // namespace nx::test
