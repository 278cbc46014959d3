#include "socket/IncomingBlock.h"

#include <algorithm>

namespace nx {

namespace {

constexpr std::string_view Terminator = "\r\n.\r\n";
constexpr std::string_view EmptyBlock = ".\r\n";
// Pieces grow with the block by a quarter at a time, from a few receives to a size the C runtime
// maps on its own and gives back to the system when freed.
constexpr std::size_t SmallestPiece = std::size_t{64} << 10;
constexpr std::size_t LargestPiece = std::size_t{64} << 20;

}  // namespace

TIncomingBlock::TIncomingBlock(TMemoryStream& stream)
    : stream_(stream), start_(static_cast<std::size_t>(stream.Size())) {}

std::uint64_t TIncomingBlock::LeastContent() const {
  if (ended_) return size_ - EmptyBlock.size();
  // Up to ".\r" of a final line may have come.
  return size_ < 2 ? 0 : size_ - 2;
}

std::size_t TIncomingBlock::Take(std::string_view data) {
  if (ended_ || data.empty()) return 0;
  // The final line may have begun in the bytes before these, which tail_ keeps.
  std::string joint = tail_;
  joint.append(data.substr(0, Terminator.size() - 1));
  std::size_t end = std::string_view::npos;
  if (size_ < EmptyBlock.size() && joint.starts_with(EmptyBlock)) {
    end = EmptyBlock.size() - static_cast<std::size_t>(size_);
  } else if (const std::size_t at = joint.find(Terminator); at != std::string::npos) {
    end = at + Terminator.size() - tail_.size();
  } else if (const std::size_t inside = data.find(Terminator); inside != std::string_view::npos) {
    end = inside + Terminator.size();
  }
  ended_ = end != std::string_view::npos;
  const std::string_view kept = data.substr(0, end);
  Store(kept);
  size_ += kept.size();
  tail_.append(kept.substr(kept.size() - std::min(kept.size(), Terminator.size() - 1)));
  tail_.erase(0, tail_.size() - std::min(tail_.size(), Terminator.size() - 1));
  return kept.size();
}

void TIncomingBlock::Store(std::string_view data) {
  if (pieces_.empty()) {
    // A small block grows the stream as any writer would; it costs little to copy.
    const std::size_t room = std::max(stream_.Capacity() - static_cast<std::size_t>(stream_.Size()),
                                      SmallestPiece - std::min(SmallestPiece, static_cast<std::size_t>(size_)));
    const std::size_t fits = std::min(room, data.size());
    stream_.WriteBuffer(data.data(), fits);
    data.remove_prefix(fits);
  }
  while (!data.empty()) {
    if (pieces_.empty() || pieces_.back().size() == pieces_.back().capacity()) {
      pieces_.emplace_back();
      pieces_.back().reserve(std::clamp(static_cast<std::size_t>(size_ / 4), SmallestPiece, LargestPiece));
    }
    std::string& piece = pieces_.back();
    const std::size_t fits = std::min(piece.capacity() - piece.size(), data.size());
    piece.append(data.substr(0, fits));
    data.remove_prefix(fits);
  }
}

void TIncomingBlock::Join() {
  if (pieces_.empty()) return;
  stream_.Reserve(start_ + static_cast<std::size_t>(size_));
  for (std::string& piece : pieces_) {
    stream_.WriteBuffer(piece.data(), piece.size());
    std::string().swap(piece);
  }
  pieces_.clear();
}

void TIncomingBlock::Discard() {
  pieces_.clear();
  stream_.SetSize(static_cast<std::int64_t>(start_));
}

}  // namespace nx
