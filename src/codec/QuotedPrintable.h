#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"

namespace nx {

// Quoted-printable between bytes and text lines. Lines are cut before escaping at 65 characters
// (at a space where one is found), the full stop is always escaped and spaces never are. Both
// directions raise Exception("Paragraph is too large") for a paragraph beyond their limit; what
// was produced before stays.

// Longest paragraph (bytes between line breaks) the encoders accept.
inline constexpr std::size_t QPMaxEncodeParagraph = 24575;
// Longest decoded paragraph, with its CR LF, the decoder accepts.
inline constexpr std::size_t QPMaxDecodeParagraph = 24574;
// Longest segment of a paragraph before escaping.
inline constexpr std::size_t QPSegmentWidth = 65;
// The decoder takes only this many characters of each line.
inline constexpr std::size_t QPMaxLineLength = 255;

// Appends the encoded lines of data to lines. CR LF, LF CR, CR CR and LF LF each count as one
// line break; a CR or LF that is the last byte of data is data. Empty data appends nothing.
void EncodeQuotedPrintableLines(std::string_view data, std::vector<std::string>& lines);
// The same lines appended to text, every line followed by CR LF: one buffer for all lines instead
// of one string each. On "Paragraph is too large" text keeps the lines before it.
void EncodeQuotedPrintableText(std::string_view data, std::string& text);

// The bytes of one line alone: its first QPMaxLineLength characters, a last "=" (the soft break)
// left out, and no line break after them.
std::string DecodeQuotedPrintableLine(std::string_view line);

// Decodes lines as they come and writes the bytes at the stream's position, in large pieces. A
// line ending in "=" continues on the next one; any other line ends with CR LF unless its last
// decoded byte is 26 (Ctrl-Z). On "Paragraph is too large" the paragraphs before it are written.
class TQuotedPrintableDecoder {
 public:
  explicit TQuotedPrintableDecoder(TStream& output);

  void Add(std::string_view line);
  // Writes what is held. A soft break on the last line leaves its paragraph open; it is written
  // all the same.
  void Finish();

 private:
  void Write(std::size_t count);

  TStream& output_;
  std::vector<char> buffer_;
  std::size_t paragraph_ = 0;  // where the open paragraph starts in buffer_
  std::size_t end_ = 0;        // end of the decoded bytes in buffer_
};

}  // namespace nx
