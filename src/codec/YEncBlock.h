#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nx {

// One yEnc block: what its keyword lines say and the bytes its data lines give.
struct TYEncBlock {
  std::string Name;
  // The whole file's size from the =ybegin line; 0 when not given.
  std::uint64_t Size = 0;
  // The part number and count of a multi-part post; 0 when not given.
  int Part = 0;
  int Total = 0;
  // The part's first and last byte in the whole file, counted from 1; 0 when not given.
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
  std::string Data;
  // The =yend line was found; without it the block was cut short.
  bool Ended = false;
  // A size or CRC32 that the keyword lines give differs from the data.
  bool SizeMismatch = false;
  bool CrcMismatch = false;

  bool IsPart() const { return Part > 0 || Begin > 0; }
};

// Reads the block opened by the =ybegin line at the start of text: its =ypart
// line when one follows, its data lines and its =yend line, or, when the
// =yend line is missing, everything up to the next =ybegin line or the end of
// text. Returns the count of characters taken. Sizes and CRC32 values are
// checked; a mismatch is recorded, never raised.
// consumed, when given, hears after each run of whole data lines decoded how
// many characters of text lie behind: a caller may then give their memory
// back, for they are not read again.
std::size_t ReadYEncBlock(std::string_view text, TYEncBlock& block,
                          const std::function<void(std::size_t)>& consumed = {});

}  // namespace nx
