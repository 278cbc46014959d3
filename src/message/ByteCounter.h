#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Stream.h"

namespace nx {

// Where a first pass writes decoded bytes: they are counted and dropped.
class TnxByteCounter : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override {
    written_ += static_cast<std::int64_t>(count);
    return count;
  }
  std::int64_t Seek(std::int64_t, SeekOrigin) override { return written_; }
  bool Empty() const { return written_ == 0; }
  std::size_t Count() const { return static_cast<std::size_t>(written_); }

 private:
  std::int64_t written_ = 0;
};

}  // namespace nx
