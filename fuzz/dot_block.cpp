// Any text, dot-stuffed and ended with the final "." line, arrives in pieces
// cut anywhere and is framed and unstuffed back to the text: the block ends
// exactly at its final line, whatever follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "socket/DotBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte seeds where the pieces are cut; the rest is the text.
  std::minstd_rand cuts(data[0] + 1u);
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Lines go out whole: a text that ends mid-line gets its line end.
  if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
  std::string sent;
  nx::TDotStuffer stuffer;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + cuts() % 64);
    stuffer.Stuff(std::string_view(text).substr(at, length), sent);
    at += length;
  }
  sent += ".\r\n";
  const std::size_t blockSize = sent.size();
  sent += "223 0 <next>\r\n.\r\n";

  nx::TDotBlockEnd end;
  std::string block;
  for (std::size_t at = 0; at < sent.size();) {
    const std::size_t length = std::min<std::size_t>(sent.size() - at, 1 + cuts() % 64);
    const std::string_view piece = std::string_view(sent).substr(at, length);
    const std::size_t taken = end.Scan(piece);
    if (taken > piece.size() || (taken < piece.size() && !end.Ended())) std::abort();
    block.append(piece.substr(0, taken));
    at += length;
  }
  if (!end.Ended() || block.size() != blockSize || end.Size() != blockSize) std::abort();
  block.resize(nx::UnstuffDotBlock(block.data(), block.size()));
  if (block != text + ".\r\n") std::abort();
  return 0;
}
