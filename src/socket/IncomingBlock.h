#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"

namespace nx {

// Gathers one incoming dot-terminated block behind what a memory stream
// holds: in the stream's own room while it lasts, beyond it in pieces that
// are joined once when the block is whole. A block of any size is thus never
// copied into a room twice its size, and memory grows with what arrives, not
// with what the server announces.
class TIncomingBlock {
 public:
  explicit TIncomingBlock(TMemoryStream& stream);

  // Takes bytes up to and including the block's final "." line; returns how
  // many it took. The rest belongs to whatever the server says next.
  std::size_t Take(std::string_view data);
  bool Ended() const { return ended_; }
  // The block's bytes taken so far, stuffed dots and the final line included.
  std::uint64_t Size() const { return size_; }
  // The least the block's lines can hold, the final line left out: a final
  // line that may still be arriving is not counted.
  std::uint64_t LeastContent() const;
  // Puts the whole block into the stream, after what the stream held before.
  void Join();
  // Gives the block's bytes up: the stream holds what it held before.
  void Discard();

 private:
  void Store(std::string_view data);

  TMemoryStream& stream_;
  const std::size_t start_;
  std::uint64_t size_ = 0;
  bool ended_ = false;
  // The last bytes of the block so far, where a final line may have begun.
  std::string tail_;
  std::vector<std::string> pieces_;
};

}  // namespace nx
