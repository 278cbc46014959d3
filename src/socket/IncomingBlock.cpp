#include "socket/IncomingBlock.h"

#include <algorithm>

namespace nx {

namespace {

// Pieces grow with the block by a quarter at a time, from a few receives to a size the C runtime
// maps on its own and gives back to the system when freed.
constexpr std::size_t SmallestPiece = std::size_t{64} << 10;
constexpr std::size_t LargestPiece = std::size_t{64} << 20;

}  // namespace

TIncomingBlock::TIncomingBlock(TMemoryStream& stream)
    : stream_(stream), start_(static_cast<std::size_t>(stream.Size())) {}

std::size_t TIncomingBlock::Take(std::string_view data) {
  const std::uint64_t stored = Size();
  const std::size_t taken = end_.Scan(data);
  Store(data.substr(0, taken), stored);
  return taken;
}

void TIncomingBlock::Store(std::string_view data, std::uint64_t stored) {
  if (pieces_.empty()) {
    // A small block grows the stream as any writer would; it costs little to copy.
    const std::size_t room = std::max(stream_.Capacity() - static_cast<std::size_t>(stream_.Size()),
                                      SmallestPiece - std::min(SmallestPiece, static_cast<std::size_t>(stored)));
    const std::size_t fits = std::min(room, data.size());
    stream_.WriteBuffer(data.data(), fits);
    data.remove_prefix(fits);
  }
  while (!data.empty()) {
    if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity()) {
      pieces_.emplace_back();
      pieces_.back().reserve(std::clamp(static_cast<std::size_t>(stored / 4), SmallestPiece, LargestPiece));
    }
    std::string& piece = pieces_.back();
    const std::size_t fits = std::min(piece.capacity() - piece.size(), data.size());
    piece.append(data.substr(0, fits));
    data.remove_prefix(fits);
  }
}

void TIncomingBlock::Join() {
  if (!pieces_.empty()) {
    stream_.Reserve(start_ + static_cast<std::size_t>(Size()));
    for (std::string& piece : pieces_) {
      stream_.WriteBuffer(piece.data(), piece.size());
      std::string().swap(piece);
    }
    pieces_.clear();
  }
  const std::size_t kept = UnstuffDotBlock(stream_.Memory() + start_, static_cast<std::size_t>(Size()));
  stream_.SetSize(static_cast<std::int64_t>(start_ + kept));
  stream_.Seek(0, SeekOrigin::End);
}

void TIncomingBlock::Discard() {
  pieces_.clear();
  stream_.SetSize(static_cast<std::int64_t>(start_));
}

}  // namespace nx
