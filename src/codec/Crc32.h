#pragma once

#include <cstdint>
#include <string_view>

namespace nx {

// The CRC-32 of zip, PNG and yEnc (reflected polynomial 0xEDB88320, all bits
// inverted before and after). crc is the value of the bytes before data, so a
// long input can be taken in pieces: Crc32(b, Crc32(a)) == Crc32(a + b).
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

}  // namespace nx
