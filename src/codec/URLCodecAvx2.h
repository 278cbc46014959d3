#pragma once

#include <cstddef>

namespace nx::urlavx2 {

// Decodes URL-escaped text from position i 32 characters a block with AVX2 while a block and the
// two characters after it lie inside size: "+" becomes a space, "%" and two hexadecimal digits
// their byte, in one pass without a branch per escape. Stops before a block that holds "%%" or a
// "%" without two digits after it, which the caller decodes a character at a time (and reports);
// never inside an escape. out advances past the bytes written; the writes reach at most 32 bytes
// past the characters taken. Returns where it stopped. Only for a processor with AVX2.
std::size_t DecodeBlocks(const char* src, std::size_t size, std::size_t i, char*& out);

}  // namespace nx::urlavx2
