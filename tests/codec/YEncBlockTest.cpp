/*
 * Builds yEnc blocks as text, passes them to ReadYEncBlock and checks the fields it fills in and
 * how much of the text it takes. The payload kData is encoded by TYEncEncoder, and the keyword
 * lines around it are put together from its real size and CRC-32, with a value falsified where a
 * mismatch is wanted. The table of cases covers whole, cut and partial blocks; a separate test
 * reads two blocks into the same object.
 */
#include "codec/YEncBlock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "codec/Crc32.h"
#include "codec/YEnc.h"

namespace nx {
namespace {

std::string Hex8(std::uint32_t value) {
  // Eight hexadecimal digits and the terminating zero: a 32-bit value never needs more.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lines(std::string_view data) {
  std::string text;
  // The flag marks the last piece of the data, so the encoder also finishes a line that is not
  // full.
  TYEncEncoder().Encode(data, true, text);
  return text;
}

const std::string kData = "yEnc block data \x00\x0a\x0d\x3d\xd6\xe0\xe3\x13 and more";
// 100 bytes stand before kData here, so as a part it begins at byte 101: part ranges count from 1
// and include their end.
const std::string kWhole = std::string(100, 'w') + kData + std::string(50, 'z');

struct BlockCase {
  // Becomes part of the test's name, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  std::string text;
  std::string fileName;
  std::string data;
  // True when the block's =yend line was found; a block cut short still delivers its data.
  bool ended;
  bool sizeMismatch;
  bool crcMismatch;
  std::string rest;  // what follows the block
};

class ReadYEncBlockCases : public testing::TestWithParam<BlockCase> {};

TEST_P(ReadYEncBlockCases, ReadsAndChecks) {
  const BlockCase& c = GetParam();
  TYEncBlock block;
  const std::size_t taken = ReadYEncBlock(c.text, block);
  EXPECT_EQ(block.Name, c.fileName);
  EXPECT_EQ(block.Data, c.data);
  EXPECT_EQ(block.Ended, c.ended);
  EXPECT_EQ(block.SizeMismatch, c.sizeMismatch);
  EXPECT_EQ(block.CrcMismatch, c.crcMismatch);
  // The return value is an offset into the text: what follows it must be exactly the unread rest,
  // so a caller can go on with the next block from there.
  EXPECT_EQ(c.text.substr(taken), c.rest);
}

// kSize, kBegin and kCrc are computed from kData at start-up, in the order of their definitions,
// so kData must stay above them.
const std::string kSize = std::to_string(kData.size());
const std::string kBegin = "=ybegin line=128 size=" + kSize + " name=a b.bin\r\n";
const std::string kCrc = Hex8(Crc32(kData));

// The two mismatch flags are independent. WrongEndSize claims 7 bytes beside a correct CRC and
// raises the size flag alone; WrongCrc flips the lowest bit of the CRC and raises the other alone.
// A checksum that is not given counts as no mismatch, and WrongBeginSize shows that the size in
// =ybegin is checked even when =yend names none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadYEncBlockCases,
    testing::Values(
        BlockCase{"Whole", kBegin + Lines(kData) + "=yend size=" + kSize + " crc32=" + kCrc + "\r\nafter\r\n",
                  "a b.bin", kData, true, false, false, "after\r\n"},
        BlockCase{"UpperCaseCrc", kBegin + Lines(kData) + "=yend size=" + kSize + " crc32=" + Upper(kCrc) + "\r\n",
                  "a b.bin", kData, true, false, false, ""},
        BlockCase{"NoCrcGiven", kBegin + Lines(kData) + "=yend size=" + kSize + "\r\n", "a b.bin", kData, true,
                  false, false, ""},
        BlockCase{"WrongCrc", kBegin + Lines(kData) + "=yend size=" + kSize + " crc32=" + Hex8(Crc32(kData) ^ 1) +
                                  "\r\n",
                  "a b.bin", kData, true, false, true, ""},
        BlockCase{"WrongEndSize", kBegin + Lines(kData) + "=yend size=7 crc32=" + kCrc + "\r\n", "a b.bin", kData,
                  true, true, false, ""},
        BlockCase{"WrongBeginSize", "=ybegin line=128 size=3 name=x\r\n" + Lines(kData) + "=yend\r\n", "x", kData,
                  true, true, false, ""},
        BlockCase{"Empty", "=ybegin line=128 size=0 name=e\r\n=yend size=0 crc32=00000000\r\n", "e", "", true, false,
                  false, ""},
        // Without its =yend line a block ends at the next =ybegin line or the end of the text.
        BlockCase{"CutShort", kBegin + Lines(kData), "a b.bin", kData, false, false, false, ""},
        BlockCase{"CutShortBeforeNextBlock", kBegin + Lines(kData) + "=ybegin line=128 size=0 name=n\r\n", "a b.bin",
                  kData, false, false, false, "=ybegin line=128 size=0 name=n\r\n"},
        // A part: its own size and pcrc32 are checked, and its range against its size; crc32 is the
        // whole file's and is not.
        BlockCase{"Part",
                  "=ybegin part=2 total=3 line=128 size=" + std::to_string(kWhole.size()) + " name=p\r\n=ypart begin=101 end=" +
                      std::to_string(100 + kData.size()) + "\r\n" + Lines(kData) + "=yend size=" + kSize +
                      " part=2 pcrc32=" + kCrc + " crc32=" + Hex8(Crc32(kWhole)) + "\r\n",
                  "p", kData, true, false, false, ""},
        BlockCase{"PartWithWrongRange",
                  "=ybegin part=2 line=128 size=9999 name=p\r\n=ypart begin=101 end=102\r\n" + Lines(kData) +
                      "=yend size=" + kSize + " part=2 pcrc32=" + kCrc + "\r\n",
                  "p", kData, true, true, false, ""},
        BlockCase{"PartWithWrongCrc",
                  "=ybegin part=1 line=128 size=9999 name=p\r\n=ypart begin=1 end=" + kSize + "\r\n" + Lines(kData) +
                      "=yend size=" + kSize + " part=1 pcrc32=" + Hex8(~Crc32(kData)) + "\r\n",
                  "p", kData, true, false, true, ""}),
    [](const auto& info) { return info.param.name; });

TEST(ReadYEncBlock, KeepsThePartNumbersAndRange) {
  TYEncBlock block;
  // The range 201 to 300 includes both ends, so it promises 300 - 201 + 1 = 100 bytes. The =yend
  // line gives no size, so the mismatch has to come from the header lines.
  ReadYEncBlock("=ybegin part=3 total=7 line=128 size=900 name=v.rar\r\n=ypart begin=201 end=300\r\n=yend\r\n", block);
  EXPECT_TRUE(block.IsPart());
  EXPECT_EQ(block.Part, 3);
  EXPECT_EQ(block.Total, 7);
  EXPECT_EQ(block.Begin, 201u);
  EXPECT_EQ(block.End, 300u);
  EXPECT_EQ(block.Size, 900u);
  EXPECT_TRUE(block.SizeMismatch);  // no data for a range of 100 bytes
  // The same object is used again on purpose: the part number of the first block must not survive
  // into a block without one.
  ReadYEncBlock(kBegin + "=yend\r\n", block);
  EXPECT_FALSE(block.IsPart());
}

}  // namespace
}  // namespace nx
