#include "codec/Crc32.h"

#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"

namespace nx {
namespace {

// Bit by bit, as the polynomial division is written down.
std::uint32_t PlainCrc32(std::string_view data, std::uint32_t crc = 0) {
  std::uint32_t r = ~crc;
  for (unsigned char b : data) {
    r ^= b;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ (r & 1 ? 0xEDB88320u : 0);
  }
  return ~r;
}

TEST(Crc32, KnownValues) {
  const struct {
    std::string data;
    std::uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(64, '\0'), 0x758D6336u},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc32(c.data), c.crc) << c.data.size();
}

// Lengths and offsets around the 16- and 64-byte steps of the folded path,
// taken whole and in two pieces, on the tables and on the folded path.
class Crc32Paths : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Paths, test::KernelPathValues(), test::KernelPathName);

TEST_P(Crc32Paths, AgreesWithTheBitwiseDivisionAtEveryLengthAndOffset) {
  std::mt19937 random(5);
  std::string bytes(1200, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  for (std::size_t offset = 0; offset < 17; offset += 3) {
    for (std::size_t length = 0; length + offset <= bytes.size(); length += 1 + length / 8) {
      const std::string_view piece = std::string_view(bytes).substr(offset, length);
      const std::uint32_t expected = PlainCrc32(piece);
      ASSERT_EQ(Crc32(piece), expected) << offset << " " << length;
      const std::size_t cut = length / 3;
      ASSERT_EQ(Crc32(piece.substr(cut), Crc32(piece.substr(0, cut))), expected) << offset << " " << length;
    }
  }
}

}  // namespace
}  // namespace nx
