#pragma once

#include <cstddef>
#include <cstdint>

namespace nx::base64blocks {

// Decodes src sixteen characters at a time while every character of a block is one of the 64
// alphabet characters, and stops before the first block that is not (a pad, a line break, an
// invalid character: those are the byte-wise decoders' to judge). The whole groups of four left
// after the last block are decoded too when they are in the alphabet, by a block that ends with
// them. Each block gives 12 bytes at dst, written with a 16-byte store, so dst needs 4 bytes of
// room past the bytes decoded. Returns the number of characters decoded, a multiple of 4; 0 where
// the processor has no vector instructions for it, or fewer than 16 characters are given.
std::size_t DecodeAlphabetBlocks(const char* src, std::size_t n, std::uint8_t* dst);

// Encodes src twelve bytes at a time as sixteen characters at dst, as long as sixteen bytes are
// left to load. Returns the number of bytes encoded, a multiple of 12; 0 where the processor has
// no vector instructions for it.
std::size_t EncodeAlphabetBlocks(const char* src, std::size_t n, char* dst);

}  // namespace nx::base64blocks
