#include "core/TTextFile.h"

#include <string_view>

namespace nx {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kEndOfText = '\x1A';

}  // namespace

int TTextFile::Open(platform::TOpenMode mode) {
  Close();
  return file_.Open(fileName_, mode, form_);
}

int TTextFile::Fill() {
  if (next_ < buffer_.size() || ended_) return 0;
  buffer_.resize(kBufferSize);
  next_ = 0;
  std::size_t done = 0;
  const int error = file_.Read(buffer_.data(), buffer_.size(), done);
  buffer_.resize(done);
  if (error != 0) return error;
  if (done == 0) ended_ = true;
  return 0;
}

bool TTextFile::Eof() {
  if (!file_.IsOpen()) return true;
  // A failing read is not the end: ReadLn reports it.
  if (Fill() != 0) return false;
  return AtEnd() || buffer_[next_] == kEndOfText;
}

int TTextFile::ReadLn(std::string& line) {
  static constexpr std::string_view kStops("\r\x1A", 2);
  line.clear();
  for (;;) {
    if (const int error = Fill(); error != 0) return error;
    if (AtEnd()) return 0;
    const std::size_t stop = buffer_.find_first_of(kStops, next_);
    if (stop == std::string::npos) {
      line.append(buffer_, next_);
      next_ = buffer_.size();
      continue;
    }
    line.append(buffer_, next_, stop - next_);
    next_ = stop;
    // The end byte stays unread, so Eof remains true and further reads stop here again.
    if (buffer_[stop] == kEndOfText) return 0;
    ++next_;
    // The CR may be the block's last byte, with its LF in the next.
    if (const int error = Fill(); error != 0) return error;
    if (!AtEnd() && buffer_[next_] == '\n') ++next_;
    return 0;
  }
}

void TTextFile::Close() {
  file_.Close();
  buffer_.clear();
  next_ = 0;
  ended_ = false;
}

int OpenTextShared(TTextFile& file) {
  return file.Open({platform::FileAccess::Read, platform::FileShare::DenyWrite});
}

}  // namespace nx
