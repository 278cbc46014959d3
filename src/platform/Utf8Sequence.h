#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The pieces of UTF-8 that the charset code shares.
namespace nx::platform::utf8 {

inline constexpr char32_t Replacement = 0xFFFD;

struct TSequence {
  char32_t character;  // Replacement when the sequence is invalid
  std::size_t length;  // bytes taken: the whole sequence, or its longest valid start (at least 1)
  bool valid;
};

// The character that starts at text[at] (at < text.size()). An invalid
// sequence takes its longest valid start, so that each maximal invalid part
// gives one U+FFFD, as the WHATWG decoder does.
TSequence Next(std::string_view text, std::size_t at);

// Appends the UTF-8 bytes of a character (at most U+10FFFF, not a surrogate).
void Append(char32_t character, std::string& out);

// The offset of the first byte from at on that is not ASCII (text.size() if none).
std::size_t SkipAscii(std::string_view text, std::size_t at);

}  // namespace nx::platform::utf8
