#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Stream.h"

namespace nx {

// A memory stream handed out line by line from its position. Lines end at CR LF,
// LF or CR (the end is not part of the line); a last line without an end is a line
// too. Lines of any length and any byte value are delivered whole. After the last
// line, ReadLine gives EndMarker (four bytes 0xFF) with Eof true, again and again
// until Reset.
class TLineStream : public TMemoryStream {
 public:
  static constexpr std::string_view EndMarker{"\xff\xff\xff\xff", 4};

  // Rewinds to the start for reading lines.
  void Reset();
  void ReadLine(std::string& line);
  // The next line as a view into the stream's memory, valid until the stream
  // changes; the fast path for large blocks.
  std::string_view ReadLineView();
  bool Eof() const { return eof_; }

 private:
  // Where the next LF lies, found once per run of lines without one, so a
  // stream with CR-only line ends is not rescanned to its end for every line.
  std::size_t FindLineFeed(std::size_t from, std::size_t size);

  bool eof_ = false;
  std::size_t nextLf_ = 0;
  std::size_t lfSearchedFrom_ = SIZE_MAX;
  std::size_t lfSearchedSize_ = 0;
};

}  // namespace nx
