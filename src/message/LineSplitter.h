#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"

namespace nx {

// Splits bytes that arrive in pieces into text lines, as a string list loads
// text: a line ends at CR LF, CR or LF; a last line without an end counts; a
// line end at the very end adds no empty line. Only the unfinished last line
// is kept between pieces, so decoded text never needs to exist whole. As a
// write-only stream it takes the output of a decoder directly.
class TnxLineSplitter : public TStream {
 public:
  void Append(std::string_view bytes);
  // Room for about this many lines, so a long text does not regrow the list.
  void Reserve(std::size_t lines) { lines_.reserve(lines); }

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Only reports the number of bytes written; moving is refused.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

  // Emits the unfinished last line, if any, and returns all lines.
  std::vector<std::string>& Finish();
  bool Empty() const { return lines_.empty() && pending_.empty(); }

 private:
  std::vector<std::string> lines_;
  std::string pending_;
  std::size_t scanned_ = 0;  // pending_ up to here holds no line end
  std::int64_t written_ = 0;
};

}  // namespace nx
