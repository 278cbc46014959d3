#pragma once

#include <cstddef>

namespace nx::qpavx2 {

// Decodes the escapes of a quoted-printable line 32 characters a block with AVX2: "=" and two
// hexadecimal digits become their byte, any other character stays. line holds the size
// characters, stage the same with at least 34 zero bytes after them; dst gets the bytes, and the
// writes reach up to 8 bytes past them. Returns the end. Only for a processor with AVX2.
char* DecodeEscapes(const char* line, const char* stage, std::size_t size, char* dst);

}  // namespace nx::qpavx2
