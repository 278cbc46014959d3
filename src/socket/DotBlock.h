#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The framing of a dot-terminated block, without any input or output: where
// it ends as its bytes arrive, the dots the sender added at line starts taken
// out, and those dots added to outgoing text.
namespace nx {

// Finds the block's final "." line in bytes given piece by piece, the line
// split across pieces at any point.
class TDotBlockEnd {
 public:
  // How many bytes of data belong to the block: all of them until the final
  // line ends among them. The rest belongs to whatever the server says next.
  std::size_t Scan(std::string_view data);
  bool Ended() const { return ended_; }
  // The block's bytes scanned so far, stuffed dots and the final line included.
  std::uint64_t Size() const { return size_; }
  // The least the block's lines can hold, the final line left out: a final
  // line that may still be arriving is not counted.
  std::uint64_t LeastContent() const;

 private:
  std::uint64_t size_ = 0;
  bool ended_ = false;
  // The last bytes of the block so far, where a final line may have begun.
  std::string tail_;
};

// Takes the added dot off the start of every line of a whole block but its
// final "." line, in place; returns the block's new size.
std::size_t UnstuffDotBlock(char* block, std::size_t size);

// Doubles the dot at the start of every line of text sent in chunks: a line
// may begin in one chunk and go on in the next.
class TDotStuffer {
 public:
  // Appends chunk, stuffed, to out.
  void Stuff(std::string_view chunk, std::string& out);

 private:
  bool lineStart_ = true;
};

}  // namespace nx
