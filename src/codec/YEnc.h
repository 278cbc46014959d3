#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nx {

// yEnc: each byte is written as (byte + 42) mod 256; the results NUL, LF, CR and
// "=" are written as "=" followed by (result + 64) mod 256, and so are a TAB or
// space at a line's start or end and a "." at a line's start, which mail and
// news software may change there.

// Characters per line when a writer names none.
inline constexpr std::size_t YEncLineLength = 128;

// Appends the bytes of yEnc data lines (their CR and LF line breaks
// included) to out. An "=" escapes the character after it; an "=" at the end of
// a line or of text escapes nothing and is dropped, for the line break is
// never data. Line lengths are not checked. The output grows within the
// capacity out has while it suffices.
void DecodeYEncData(std::string_view text, std::string& out);

// Writes data as yEnc lines of lineLength characters; a line whose last
// character is escaped is one character longer. Data may come in pieces: the
// column carries over from one Encode to the next.
class TYEncEncoder {
 public:
  explicit TYEncEncoder(std::size_t lineLength = YEncLineLength) : lineLength_(lineLength == 0 ? 1 : lineLength) {}

  // Appends the lines of data to out, each ended by CR LF. last says that no
  // data follows: its final byte then counts as a line end, and the last
  // line gets its line break.
  void Encode(std::string_view data, bool last, std::string& out);
  // Same, written at out, which holds MaxEncodedSize(data.size()) characters;
  // returns the count of characters.
  std::size_t Encode(std::string_view data, bool last, char* out);
  std::size_t MaxEncodedSize(std::size_t count) const;

 private:
  // Encodes src[0, count); endsData says that src[count - 1] is the last byte of the data.
  char* EncodeRange(const char* src, std::size_t count, bool endsData, char* dst);
  // The last line's break, once no data follow.
  char* EndLine(bool last, char* dst);

  std::size_t lineLength_;
  std::size_t column_ = 0;
};

// The value of the parameter name ("size", "name") in a keyword line such as
// "=ybegin part=1 line=128 size=5000 name=a b.jpg". "name" takes the rest of
// the line (surrounding blanks and one pair of double quotes removed); other
// values end at the next blank. found tells an absent parameter from an empty one.
std::string_view YEncParam(std::string_view line, std::string_view name, bool& found);

// True for a line that opens a yEnc block: "=ybegin " and parameters.
bool IsYEncBeginLine(std::string_view line);

}  // namespace nx
