#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "codec/ByteScan.h"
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

// Replaces result with text encoded byte by byte through table. The output is first sized for the
// input plus 1/growthDivisor of it (4: a quarter more).
//
// Most bytes of text are written as one byte, so text is taken 64 bytes a window: marks16(p) marks
// the bytes of p[0, 16) that need their slot (every byte copy16 would not write as its slot
// says; it may mark more), copy16(src, dst) writes sixteen bytes as single-byte slots, and the
// runs between marked bytes are copied as 64 bytes whatever their length (the bytes past a run are
// written over next). The work per marked byte then does not depend on guessing where the next one
// is; the last bytes, fewer than two windows, go byte by byte.
template <std::size_t Width, class Marks16, class Copy16>
void EncodeThroughSlots(std::string_view text, const TSlotTable<Width>& table, std::size_t growthDivisor,
                        Marks16 marks16, Copy16 copy16, std::string& result) {
  constexpr std::size_t kWindow = 64;
  // A window's output at most, and the copy and slot stores that may reach past it.
  constexpr std::size_t kWindowRoom = kWindow * Width + kWindow + Width;
  const char* const src = text.data();
  const std::size_t size = text.size();
  TOutputBuffer output(result, size + size / growthDivisor + kWindowRoom);

  auto putSlot = [&table](char c, char* out) {
    const TEncodedSlot<Width>& slot = table[static_cast<unsigned char>(c)];
    std::memcpy(out, slot.Text.data(), Width);
    return out + slot.Length;
  };
  auto copyRun = [&copy16, src](std::size_t from, std::size_t count, char* out) {
    bytescan::Copy64(src + from, out, copy16);
    return out + count;
  };

  std::size_t i = 0;
  for (; i + 2 * kWindow <= size; i += kWindow) {
    char* out = output.Room(kWindowRoom);
    std::uint64_t marks = bytescan::Join64(src + i, marks16);
    std::size_t from = i;
    for (; marks != 0; marks &= marks - 1) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(marks));
      out = putSlot(src[at], copyRun(from, at - from, out));
      from = at + 1;
    }
    output.Advance(copyRun(from, i + kWindow - from, out));
  }
  char* out = output.Room((size - i) * Width);
  for (; i < size; ++i) out = putSlot(src[i], out);
  output.Advance(out);
  output.Finish();
}

}  // namespace nx
