#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"
#include "socket/DotBlock.h"

namespace nx {

// Gathers one incoming dot-terminated block (TDotBlockEnd finds its end) behind what a memory stream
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
  bool Ended() const { return end_.Ended(); }
  // The block's bytes taken so far, stuffed dots and the final line included.
  std::uint64_t Size() const { return end_.Size(); }
  std::uint64_t LeastContent() const { return end_.LeastContent(); }
  // Puts the whole block, its stuffed dots taken out, into the stream after
  // what the stream held before, and moves to its end.
  void Join();
  // Gives the block's bytes up: the stream holds what it held before.
  void Discard();

 private:
  // Keeps data, which follows the stored bytes of the block.
  void Store(std::string_view data, std::uint64_t stored);

  TMemoryStream& stream_;
  const std::size_t start_;
  TDotBlockEnd end_;
  std::vector<std::string> pieces_;
};

}  // namespace nx
