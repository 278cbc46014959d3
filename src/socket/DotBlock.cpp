#include "socket/DotBlock.h"

#include <algorithm>
#include <cstring>

namespace nx {

namespace {

constexpr std::string_view Terminator = "\r\n.\r\n";
constexpr std::string_view EmptyBlock = ".\r\n";

}  // namespace

std::uint64_t TDotBlockEnd::LeastContent() const {
  if (ended_) return size_ - EmptyBlock.size();
  // Up to ".\r" of a final line may have come.
  return size_ < 2 ? 0 : size_ - 2;
}

std::size_t TDotBlockEnd::Scan(std::string_view data) {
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
  size_ += kept.size();
  tail_.append(kept.substr(kept.size() - std::min(kept.size(), Terminator.size() - 1)));
  tail_.erase(0, tail_.size() - std::min(tail_.size(), Terminator.size() - 1));
  return kept.size();
}

std::size_t UnstuffDotBlock(char* block, std::size_t size) {
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < size) {
    if (block[read] == '.' && read + EmptyBlock.size() != size) ++read;
    const void* lf = std::memchr(block + read, '\n', size - read);
    const std::size_t next = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - block) + 1 : size;
    if (write != read) std::memmove(block + write, block + read, next - read);
    write += next - read;
    read = next;
  }
  return write;
}

void TDotStuffer::Stuff(std::string_view chunk, std::string& out) {
  for (const char c : chunk) {
    if (lineStart_ && c == '.') out.push_back('.');
    out.push_back(c);
    lineStart_ = c == '\n';
  }
}

}  // namespace nx
