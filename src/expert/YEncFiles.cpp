/*
 * Writes a stream as one yEnc block in passes of 1 MiB, finds the first block of a text for
 * ReadYEncBlock to decode, and turns the flags of a decoded block into a message.
 */
#include "expert/YEncFiles.h"

#include <cstdio>

#include "codec/Crc32.h"
#include "codec/YEnc.h"
#include "expert/ConvertFiles.h"

namespace nx {

void WriteYEncFile(TStream& input, TStream& output, std::string_view name) {
  // The =ybegin line comes before the data, so the size is taken from the stream rather than
  // counted.
  const std::int64_t size = input.Size() - input.Position();
  WriteTextLine(output, "=ybegin line=" + std::to_string(YEncLineLength) + " size=" + std::to_string(size) +
                            " name=" + std::string(name));
  // Many lines per read and per write keep the file calls few.
  std::string block(1u << 20, '\0');
  std::string lines;
  TYEncEncoder encoder;
  std::uint32_t crc = 0;
  std::int64_t written = 0;
  std::size_t got = 0;
  do {
    got = ReadFully(input, block.data(), block.size());
    const std::string_view bytes(block.data(), got);
    // The running value goes back in, so the result covers all passes.
    crc = Crc32(bytes, crc);
    written += static_cast<std::int64_t>(got);
    lines.clear();
    // The last byte is known by the size too, for a file that fills its last read exactly.
    encoder.Encode(bytes, got < block.size() || written >= size, lines);
    output.WriteString(lines);
  } while (got == block.size());
  char crcText[9];
  std::snprintf(crcText, sizeof crcText, "%08x", crc);
  WriteTextLine(output, "=yend size=" + std::to_string(written) + " crc32=" + crcText);
}

bool FindYEncBlock(std::string_view text, TYEncBlock& block) {
  for (std::size_t at = text.find("=ybegin "); at != std::string_view::npos; at = text.find("=ybegin ", at + 1)) {
    // A match in the middle of a line is passed over, as prose may contain the same text.
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') {
      ReadYEncBlock(text.substr(at), block);
      return true;
    }
  }
  return false;
}

std::string YEncDamageText(const TYEncBlock& block) {
  // Tested first, so a missing =yend line hides any mismatch.
  if (!block.Ended) return "yEnc data without =yend line";
  if (block.SizeMismatch && block.CrcMismatch) return "yEnc size and CRC32 mismatch";
  if (block.SizeMismatch) return "yEnc size mismatch";
  if (block.CrcMismatch) return "yEnc CRC32 mismatch";
  return {};
}

}  // namespace nx
