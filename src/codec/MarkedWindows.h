#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "codec/ByteScan.h"

namespace nx::markedwindows {

// Bytes from a window's start that must be readable: a run is copied as 64 bytes from any
// position of the window.
inline constexpr std::size_t kReach = 64 + 64;

// Decodes src[0, size) 64 bytes a window for the decoders whose escapes start with one marker byte
// and give one byte each: every marker of a window is found at once and the runs between escapes
// are copied as 64 bytes whatever their length (the bytes past the run are written over next), so
// the work per escape does not depend on guessing where the next one is. copy16(src, dst) copies
// sixteen bytes (translating them as the decoder does); escape(at, dst) decodes the escape at
// src[at], writes its byte at dst and returns the position after it. Each escape takes at least its
// marker, so the output never runs ahead of the input; out must have room for size bytes. Stops
// where fewer than kReach bytes are left; returns that position, with out advanced past the bytes
// written.
template <class Copy16, class Escape>
std::size_t Decode(const char* src, std::size_t size, char marker, char*& out, Copy16 copy16, Escape escape) {
  auto copyRun = [&](std::size_t from, std::size_t count) {
    bytescan::Copy64(src + from, out, copy16);
    out += count;
  };
  std::size_t i = 0;
  while (i + kReach <= size) {
    std::uint64_t markers = bytescan::EqualMask64(src + i, marker);
    std::size_t from = i;
    while (markers != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(markers));
      copyRun(from, at - from);
      from = escape(at, out++);
      // Markers inside the escape just taken start nothing.
      const std::size_t taken = from - i;
      markers = taken < 64 ? markers & (~std::uint64_t{0} << taken) : 0;
    }
    if (from < i + 64) {
      copyRun(from, i + 64 - from);
      from = i + 64;
    }
    i = from;
  }
  return i;
}

}  // namespace nx::markedwindows
