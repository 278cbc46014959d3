#pragma once

#include "core/Stream.h"

namespace nx {

// One use of a memory stream kept between jobs for its room: the stream is
// empty when the use begins and again when it ends, however it ends, and then
// keeps no more than MostKeptRoom of room.
class TStreamReuse {
 public:
  explicit TStreamReuse(TMemoryStream& stream) : stream_(stream) { stream_.Clear(); }
  ~TStreamReuse() {
    stream_.Clear();
    stream_.LimitCapacity(MostKeptRoom);
  }
  TStreamReuse(const TStreamReuse&) = delete;
  TStreamReuse& operator=(const TStreamReuse&) = delete;

 private:
  TMemoryStream& stream_;
};

}  // namespace nx
