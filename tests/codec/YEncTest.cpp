#include "codec/YEnc.h"

#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "YEncPlain.h"

namespace nx {
namespace {

using test::Hex;
using test::PlainDecode;
using test::PlainEncode;

// The bytes whose characters are text: "ABC" gives the bytes written as ABC.
std::string Unshifted(std::string_view text) {
  std::string bytes(text);
  for (char& c : bytes) c = static_cast<char>(c - 42);
  return bytes;
}

std::string Encode(std::string_view data, std::size_t lineLength) {
  std::string out;
  TYEncEncoder(lineLength).Encode(data, true, out);
  return out;
}

std::string Decode(std::string_view text) {
  std::string out;
  DecodeYEncData(text, out);
  return out;
}

// ---- Hand-checked vectors ----

struct Vector {
  const char* name;
  std::string data;
  std::size_t lineLength;
  std::string text;
};

class YEncVectors : public testing::TestWithParam<Vector> {};

TEST_P(YEncVectors, EncodeAndDecode) {
  EXPECT_EQ(Encode(GetParam().data, GetParam().lineLength), GetParam().text);
  EXPECT_EQ(Decode(GetParam().text), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, YEncVectors,
    testing::Values(
        Vector{"Empty", "", 128, ""}, Vector{"Shifted", Hex("00 01 FF"), 128, "*+)\r\n"},
        // NUL, LF, CR and "=" as characters are always escaped, here in mid-line.
        Vector{"Critical", Unshifted("A") + Hex("D6 E0 E3 13") + Unshifted("B"), 128, "A=@=J=M=}B\r\n"},
        Vector{"LinesOfFour", Unshifted("ABCDEFGHIJ"), 4, "ABCD\r\nEFGH\r\nIJ\r\n"},
        Vector{"FullLastLine", Unshifted("ABCDEFGH"), 4, "ABCD\r\nEFGH\r\n"},
        // An escape at the end makes the line one longer.
        Vector{"EscapeEndsALine", Unshifted("ABC") + Hex("13") + Unshifted("D"), 4, "ABC=}\r\nD\r\n"},
        // A TAB or space at a line's start or end, and a "." at its start, are escaped;
        // inside a line they are not.
        Vector{"BlankAtLineEnd", Unshifted("ABC DE"), 4, "ABC=`\r\nDE\r\n"},
        Vector{"BlankAtLineStart", Unshifted("ABC D"), 3, "ABC\r\n=`D\r\n"},
        Vector{"TabAtStartAndLastByte", Unshifted("\tA\t"), 128, "=IA=I\r\n"},
        Vector{"BlankInside", Unshifted("A \t.B"), 128, "A \t.B\r\n"},
        Vector{"DotAtLineStart", Unshifted("ABC.D"), 3, "ABC\r\n=nD\r\n"}),
    [](const auto& info) { return info.param.name; });

// Every byte value at line length 128: hand-counted escapes and line lengths.
TEST(YEnc, EveryByteValue) {
  std::string data;
  for (int b = 0; b < 256; ++b) data += static_cast<char>(b);
  const std::string text = Encode(data, 128);
  EXPECT_EQ(text, PlainEncode(data, 128));
  // 256 characters, the four critical ones escaped, in two full lines and one of 4 characters
  // (the line breaks fall after 128 columns, and escapes count two).
  EXPECT_EQ(text.size(), 256u + 4 + 3 * 2);
  EXPECT_EQ(text.substr(0, 20), "*+,-./0123456789:;<=");
  EXPECT_NE(text.find("=}"), std::string::npos);  // byte 0x13, written "=" + 64
  EXPECT_NE(text.find("=@"), std::string::npos);  // byte 0xD6 is NUL
  EXPECT_NE(text.find("=J"), std::string::npos);  // byte 0xE0 is LF
  EXPECT_NE(text.find("=M"), std::string::npos);  // byte 0xE3 is CR
  EXPECT_EQ(Decode(text), data);
}

struct DecodeCase {
  const char* name;
  std::string text;
  std::string data;
};

class YEncDecodeCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(YEncDecodeCases, Decodes) { EXPECT_EQ(Decode(GetParam().text), GetParam().data); }

INSTANTIATE_TEST_SUITE_P(
    Cases, YEncDecodeCases,
    testing::Values(DecodeCase{"LineFeedsOnly", "AB\nCD\n", Unshifted("ABCD")},
                    DecodeCase{"EscapedEscape", "==", Hex("D3")},
                    DecodeCase{"EscapeAtLineEndIsDropped", "AB=\r\nCD", Unshifted("ABCD")},
                    DecodeCase{"EscapeAtTheEndIsDropped", "AB=", Unshifted("AB")},
                    DecodeCase{"UnneededEscapeStillDecodes", "=q", Unshifted("1")}),
    [](const auto& info) { return info.param.name; });

// The checks against the plain versions run on the table path and on the wide kernels.
class YEncPaths : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, YEncPaths, test::KernelPathValues(), test::KernelPathName);

// Random data dense in critical bytes, encoded in random pieces at random line lengths,
// against the plain versions; lengths run past several 64-byte windows.
TEST_P(YEncPaths, AgreesWithThePlainVersions) {
  std::mt19937 random(11);
  const std::string pool = Hex("D6 E0 E3 13 F6 DF 04 00 17 18 FF");
  for (int round = 0; round < 400; ++round) {
    const std::string data = test::RandomString(random, 700, round % 2 == 0 ? std::string_view() : pool);
    const std::size_t lineLength = 1 + random() % 150;
    const std::string expected = PlainEncode(data, lineLength);
    TYEncEncoder encoder(lineLength);
    std::string text = "kept";
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t piece = std::min<std::size_t>(data.size() - at, random() % 300);
      encoder.Encode(std::string_view(data).substr(at, piece), at + piece == data.size(), text);
      at += piece;
    }
    if (data.empty()) encoder.Encode({}, true, text);
    ASSERT_EQ(text, "kept" + expected) << round;
    TYEncEncoder whole(lineLength);
    std::string buffer(whole.MaxEncodedSize(data.size()), '\0');
    buffer.resize(whole.Encode(data, true, buffer.data()));
    ASSERT_EQ(buffer, expected) << round;
    ASSERT_EQ(Decode(expected), data) << round;
    // Any text decodes as the plain version reads it.
    const std::string noise = test::RandomString(random, 700, round % 2 == 0 ? "=\r\nAB~" : std::string_view());
    ASSERT_EQ(Decode(noise), PlainDecode(noise)) << round;
  }
}

// Long data, decoded in many pieces: the result does not depend on the room reserved, and
// a reservation of the data's size and 1024 bytes is never outgrown.
TEST_P(YEncPaths, LongDataDecodesWithinTheRoomReserved) {
  std::mt19937 random(23);
  std::string data(300000, '\0');
  for (char& c : data) c = static_cast<char>(random() % 4 == 0 ? 0xD6 : random());
  const std::string text = Encode(data, 128);
  for (std::size_t reserved : {std::size_t{0}, data.size() / 2, data.size() + 1024, text.size() + 4096}) {
    std::string out = "kept";
    out.reserve(4 + reserved);
    const std::size_t capacity = out.capacity();
    DecodeYEncData(text, out);
    ASSERT_EQ(out, "kept" + data) << reserved;
    if (reserved >= data.size() + 1024) {
      EXPECT_EQ(out.capacity(), capacity) << reserved;
    }
  }
}

TEST(YEncParam, ReadsKeywordLines) {
  const std::string_view line = "=ybegin part=2 total=5 line=128 size=1000 name= my file=1.jpg ";
  bool found = false;
  EXPECT_EQ(YEncParam(line, "part", found), "2");
  EXPECT_TRUE(found);
  EXPECT_EQ(YEncParam(line, "size", found), "1000");
  EXPECT_EQ(YEncParam(line, "name", found), "my file=1.jpg");
  EXPECT_EQ(YEncParam(line, "crc32", found), "");
  EXPECT_FALSE(found);
  // Whatever follows name= belongs to the name.
  EXPECT_EQ(YEncParam("=ybegin name=a size=3", "size", found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(YEncParam("=ybegin line=128 name=\"quoted.bin\"", "name", found), "quoted.bin");
  EXPECT_TRUE(IsYEncBeginLine("=ybegin line=128 size=1 name=a"));
  EXPECT_FALSE(IsYEncBeginLine("=ybegins"));
  EXPECT_FALSE(IsYEncBeginLine(" =ybegin line=128"));
}

}  // namespace
}  // namespace nx
