/*
 * Cuts incoming bytes into lines as they arrive, holding back the unfinished rest until more bytes
 * or Finish come.
 */
#include "message/LineSplitter.h"

#include "core/Exception.h"

namespace nx {

std::size_t TnxLineSplitter::Read(void*, std::size_t) { return 0; }

std::size_t TnxLineSplitter::Write(const void* buffer, std::size_t count) {
  Append(std::string_view(static_cast<const char*>(buffer), count));
  return count;
}

// Current and End both count from written_, since the position is always the end.
std::int64_t TnxLineSplitter::Seek(std::int64_t offset, SeekOrigin origin) {
  const std::int64_t target = origin == SeekOrigin::Begin ? offset : written_ + offset;
  if (target != written_) throw EStreamError("Stream seek not supported");
  return written_;
}

void TnxLineSplitter::Append(std::string_view bytes) {
  written_ += static_cast<std::int64_t>(bytes.size());
  pending_.append(bytes);
  const std::size_t n = pending_.size();
  std::size_t start = 0;
  std::size_t i = scanned_;
  while (i < n) {
    const char c = pending_[i];
    if (c == '\n') {
      lines_.emplace_back(pending_, start, i - start);
      start = ++i;
    } else if (c == '\r') {
      // "ab\r" stops here with scanned_ at 2; a following "\ncd" then yields the one line "ab" and
      // leaves "cd".
      if (i + 1 == n) break;  // an LF may follow in the next piece
      lines_.emplace_back(pending_, start, i - start);
      i += pending_[i + 1] == '\n' ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  pending_.erase(0, start);
  scanned_ = i - start;
}

std::vector<std::string>& TnxLineSplitter::Finish() {
  if (!pending_.empty()) {
    // A CR held back for a possible LF was a line end after all.
    if (pending_.back() == '\r') pending_.pop_back();
    lines_.push_back(std::move(pending_));
    pending_.clear();
    scanned_ = 0;
  }
  return lines_;
}

}  // namespace nx
