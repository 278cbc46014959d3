#pragma once

#include <string>
#include <vector>

#include "core/Stream.h"

namespace nx {

// Quoted-printable codec between a byte stream and a list of text lines. Neither is owned.
// Lines are cut before escaping at 65 characters (at a space where one is found), the full stop
// is always escaped and spaces never are. Both directions raise Exception("Paragraph is too large")
// for a paragraph beyond their limit; what was produced before stays.
class TQuotedPrintable {
 public:
  // Longest paragraph (bytes between line breaks) Encode accepts.
  static constexpr std::size_t MaxEncodeParagraph = 24575;
  // Longest decoded paragraph, with its CR LF, Decode accepts.
  static constexpr std::size_t MaxDecodeParagraph = 24574;
  // Longest segment of a paragraph before escaping.
  static constexpr std::size_t SegmentWidth = 65;
  // Decode takes only this many characters of each line.
  static constexpr std::size_t MaxLineLength = 255;

  TQuotedPrintable(TStream& stream, std::vector<std::string>& lines);

  // Reads the whole stream from position 0 and appends the encoded lines.
  // CR LF, LF CR, CR CR and LF LF each count as one line break; a CR or LF that is the last byte of
  // the stream is data. An empty stream appends nothing.
  void Encode();
  // The same encoding appended to text instead of the list, every line followed by CR LF: one
  // buffer for all lines instead of one string each. On "Paragraph is too large" text keeps the
  // lines before it.
  void Encode(std::string& text);

  // Decodes every line and writes the bytes at the stream's position. A line ending in "=" continues
  // on the next one; any other line ends with CR LF unless its last decoded byte is 26 (Ctrl-Z).
  void Decode();

 private:
  TStream& stream_;
  std::vector<std::string>& lines_;
};

}  // namespace nx
