#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codec/TOutputBuffer.h"

namespace nx {

// What a byte-by-byte encoder writes for one input byte, padded to Width bytes
// so that the encoder can always store a whole slot.
template <std::size_t Width>
struct TEncodedSlot {
  std::array<char, Width> Text{};
  std::uint8_t Length = 0;
};

template <std::size_t Width>
using TSlotTable = std::array<TEncodedSlot<Width>, 256>;

// Replaces result with text encoded byte by byte through table. The output is
// first sized for the input plus 1/growthDivisor of it (4: a quarter more).
template <std::size_t Width>
void EncodeThroughSlots(std::string_view text, const TSlotTable<Width>& table, std::size_t growthDivisor,
                        std::string& result) {
  // Input bytes encoded between two checks of the output's room.
  constexpr std::size_t chunkSize = 4096;
  const std::size_t slots = std::min(text.size(), chunkSize) * Width;
  TOutputBuffer output(result, text.size() + text.size() / growthDivisor + slots);
  for (std::size_t start = 0; start < text.size(); start += chunkSize) {
    const std::string_view chunk = text.substr(start, chunkSize);
    char* out = output.Room(chunk.size() * Width);
    for (char c : chunk) {
      const TEncodedSlot<Width>& slot = table[static_cast<unsigned char>(c)];
      std::memcpy(out, slot.Text.data(), Width);
      out += slot.Length;
    }
    output.Advance(out);
  }
  output.Finish();
}

}  // namespace nx
