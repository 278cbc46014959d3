/*
 * Splits the stream's memory into lines, moving the stream position past each line end as it goes.
 * The end mark stays set until Reset, which also forgets the remembered LF, since the content may
 * have changed.
 */
#include "core/LineStream.h"

#include <cstring>

namespace nx {

void TLineStream::Reset() {
  eof_ = false;
  lfSearchedFrom_ = SIZE_MAX;
  SetPosition(0);
}

void TLineStream::ReadLine(std::string& line) { line.assign(ReadLineView()); }

std::size_t TLineStream::FindLineFeed(std::size_t from, std::size_t size) {
  // The remembered LF holds while the size is the same and the LF is not behind from; size itself
  // stands for "no LF left".
  const bool cached = lfSearchedFrom_ <= from && lfSearchedSize_ == size && nextLf_ >= from;
  if (!cached) {
    const void* hit = std::memchr(Memory() + from, '\n', size - from);
    nextLf_ = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - Memory()) : size;
    lfSearchedFrom_ = from;
    lfSearchedSize_ = size;
  }
  return nextLf_;
}

std::string_view TLineStream::ReadLineView() {
  if (eof_) return EndMarker;
  const auto size = static_cast<std::size_t>(Size());
  const auto start = static_cast<std::size_t>(Position());
  if (start >= size) {
    eof_ = true;
    return EndMarker;
  }
  const char* base = Memory();
  const std::size_t lf = FindLineFeed(start, size);
  // Searching only up to the LF keeps the cost within this line.
  const void* crHit = std::memchr(base + start, '\r', lf - start);
  std::size_t end = lf;
  std::size_t next = lf < size ? lf + 1 : size;
  if (crHit != nullptr) {
    end = static_cast<std::size_t>(static_cast<const char*>(crHit) - base);
    next = end + 1 < size && base[end + 1] == '\n' ? end + 2 : end + 1;
  }
  SetPosition(static_cast<std::int64_t>(next));
  return std::string_view(base + start, end - start);
}

}  // namespace nx
