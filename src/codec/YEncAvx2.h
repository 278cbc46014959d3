#pragma once

#include <cstddef>

namespace nx::yencavx2 {

// Decodes yEnc characters from position i 32 a block with AVX2, while a whole block lies before
// size and the block starts before stop: line breaks and escape markers are dropped and escaped
// characters taken back in one pass, without a branch per escape. Stops early before a block
// that holds an escaped "=" ("=="), which the caller decodes a character at a time, and never
// right after a marker whose character is still to come. out advances past the bytes written;
// the writes reach at most 32 bytes past the characters taken. Returns where it stopped. Only
// for a processor with AVX2.
std::size_t DecodeBlocks(const char* src, std::size_t size, std::size_t i, std::size_t stop, char*& out);

// Writes src as characters at dst 32 bytes a block while a whole block is left of count, the bytes
// that become NUL, LF, CR or "=" escaped and none treated as at a line's edge, until room
// characters are written: of the block that does not fit (32 characters and one more per escape),
// the bytes that do. Returns the count of bytes taken; dst advances past the characters, and the
// writes reach up to 64 bytes further. Only for a processor with AVX2.
std::size_t EncodeBlocks(const char* src, std::size_t count, std::size_t room, char*& dst);

}  // namespace nx::yencavx2
