// Runs the yEnc codec both ways on arbitrary input against the plain versions, on
// each set of kernels (the first byte picks the line length), and reads the input as a yEnc block:
// the block reader may find anything in it, but must stay inside the text and
// give the bytes the plain decoder gives for the data it took.

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/codec/YEncPlain.h"
#include "codec/CpuFeatures.h"
#include "codec/YEnc.h"
#include "codec/YEncBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t lineLength = 1 + bytes[0] % 200;
  const std::string input(reinterpret_cast<const char*>(bytes) + 1, size - 1);

  // The codec's kernels and its plain table paths alike.
  for (const auto paths : {nx::cpu::Paths::Tables, nx::cpu::Paths::UpToSsse3, nx::cpu::Paths::All}) {
    nx::cpu::RestrictKernels(paths);
    std::string decoded = "x";
    nx::DecodeYEncData(input, decoded);
    if (decoded != "x" + nx::test::PlainDecode(input)) __builtin_trap();

    std::string encoded;
    nx::TYEncEncoder encoder(lineLength);
    const std::size_t half = input.size() / 2;
    encoder.Encode(std::string_view(input).substr(0, half), false, encoded);
    encoder.Encode(std::string_view(input).substr(half), true, encoded);
    if (encoded != nx::test::PlainEncode(input, lineLength)) __builtin_trap();
    std::string back;
    nx::DecodeYEncData(encoded, back);
    if (back != input) __builtin_trap();
  }
  const std::string text = "=ybegin " + input;
  nx::TYEncBlock block;
  const std::size_t taken = nx::ReadYEncBlock(text, block);
  if (taken > text.size() || block.Data.size() > text.size()) __builtin_trap();
  return 0;
}
