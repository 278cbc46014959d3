#include "codec/UUCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "core/Exception.h"
#include "../support/TestHelpers.h"
#include "TestSupport.h"

namespace nx {
namespace {

using test::MessageOf;
using test::Hex;
using test::RandomString;

// ---- Plain versions of the line codec, step by step on bit strings, for differential checks ----

std::string PlainEncodeLine(std::string_view data) {
  const std::size_t n = data.size();
  std::vector<int> bits;
  for (unsigned char b : data) {
    for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
  }
  // A full line has exactly 60 data characters; a shorter one has 4 * n / 3, rounded down, plus
  // one. So 3 bytes give 5 characters, one more than their 24 bits need, and 1 byte gives 2. The
  // result is enough for 8 * n bits, so the resize below only adds bits.
  const std::size_t chars = n == 45 ? 60 : 4 * n / 3 + 1;
  bits.resize(6 * chars, 0);  // the bits after the data are 0
  std::string line(1, UUAlphabet[n]);
  for (std::size_t c = 0; c < chars; ++c) {
    int value = 0;
    for (int i = 0; i < 6; ++i) value = value * 2 + bits[6 * c + i];
    line += UUAlphabet[value];
  }
  return line;
}

std::optional<int> PlainValue(char ch) {
  // The grave accent is 96 and would come out as 64 by the subtraction below, one more than six
  // bits hold, so it is handled here together with the space.
  if (ch == ' ' || ch == '`') return 0;
  if (ch >= '!' && ch <= '_') return ch - 32;
  return std::nullopt;
}

// nullopt stands for "Invalid Character". An empty line and a length above 45 give no bytes.
std::optional<std::string> PlainDecodeLine(std::string_view line) {
  if (line.empty()) return "";
  const std::optional<int> n = PlainValue(line[0]);
  if (!n) return std::nullopt;
  // Must come before the data is looked at: "Sizes: abc" starts with "S", which is 51, and has to
  // give no bytes although its lower-case letters would be invalid.
  if (*n > 45) return "";
  // A full line reads 60 characters, present or not, and nothing after them. A shorter one reads
  // all it has, so an invalid character makes it fail even beyond the needed ones, as in
  // "#0V%T`a".
  const std::size_t count = *n == 45 ? 60 : line.size() - 1;
  std::vector<int> bits;
  for (std::size_t c = 1; c <= count; ++c) {
    std::optional<int> value = 0;
    if (c < line.size()) value = PlainValue(line[c]);
    if (!value) return std::nullopt;
    for (int i = 5; i >= 0; --i) bits.push_back((*value >> i) & 1);
  }
  // Adds zero bits when the line is too short, and the max keeps surplus bits from being cut.
  // "#0V" has 12 of the 24 bits it announces: 010000 110110, then zeros, which read as 43 60 00.
  bits.resize(std::max(bits.size(), static_cast<std::size_t>(8 * *n)), 0);
  std::string bytes;
  for (int b = 0; b < *n; ++b) {
    int value = 0;
    for (int i = 0; i < 8; ++i) value = value * 2 + bits[8 * b + i];
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::string Bytes(std::size_t count, unsigned seed) {
  std::string data(count, '\0');
  // 97 is odd, so the values do not repeat within 256 bytes, and a byte that is moved or lost in a
  // 45-byte line shows up.
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<char>(i * 97 + seed);
  return data;
}

// ---- Fixed cases ----

TEST(UUCharValue, ReadsTheAlphabetAndSpaceAndRejectsEverythingElse) {
  EXPECT_EQ(UUCharValue('`'), 0);
  EXPECT_EQ(UUCharValue(' '), 0);
  EXPECT_EQ(UUCharValue('!'), 1);
  EXPECT_EQ(UUCharValue('M'), 45);
  EXPECT_EQ(UUCharValue('_'), 63);
  for (int b = 0; b < 256; ++b) {
    // Space to grave accent are the 65 valid characters; the other 191 must raise. Bytes from 128
    // up are negative where char is signed, so a check against the upper bound alone would let
    // them through.
    if (b >= 32 && b <= 96) continue;
    EXPECT_EQ(MessageOf<EInOutError>([&] { UUCharValue(static_cast<char>(b)); }), "Invalid Character");
  }
}

struct EncodeCase {
  const char* name;
  std::string data;
  std::string line;
};

class EncodeUULineCases : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUULineCases, WritesLengthAndDataCharacters) {
  EXPECT_EQ(EncodeUULine(GetParam().data), GetParam().line);
  // The appending form must leave what is already in the string in front of the new line.
  std::string out = "pre";
  EncodeUULine(GetParam().data, out);
  EXPECT_EQ(out, "pre" + GetParam().line);
}

// "OneByte" by hand: 41 is 01000001, padded to 010000 010000, which is 16 twice and so "0" twice,
// after "!" for length 1. "TwoBytes" gives 16, 20 and 8, hence "04(" after the quote that stands
// for 2.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeUULineCases,
                         testing::Values(EncodeCase{"Cat", "Cat", "#0V%T`"}, EncodeCase{"OneByte", Hex("41"), "!00"},
                                         EncodeCase{"TwoBytes", Hex("41 42"), "\"04("},
                                         EncodeCase{"NoBytes", "", "``"},
                                         EncodeCase{"ZeroBytesUseTheGraveAccent", Hex("00 00 00"), "#`````"}),
                         [](const auto& info) { return info.param.name; });

TEST(EncodeUULine, FullAndNearlyFullLinesHaveTheirFixedLengths) {
  const std::string full = EncodeUULine(Bytes(45, 3));
  EXPECT_EQ(full.size(), 61u);
  EXPECT_EQ(full.front(), 'M');
  EXPECT_EQ(EncodeUULine(Bytes(44, 3)).size(), 60u);  // "L" and 59 data characters
  EXPECT_EQ(EncodeUULine(Bytes(44, 3)).front(), 'L');
  EXPECT_EQ(EncodeUULine(Bytes(3, 3)).size(), 6u);
}

TEST(EncodeUULine, RefusesMoreThan45Bytes) {
  // The size has to be checked before anything is appended, or "kept" would be followed by part of
  // a line.
  std::string out = "kept";
  EXPECT_EQ(MessageOf<Exception>([&] { EncodeUULine(Bytes(46, 1), out); }), "Too many bytes for a uuencoded line");
  EXPECT_EQ(out, "kept");
}

struct DecodeCase {
  const char* name;
  std::string line;
  std::string data;
};

class DecodeUULineCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUULineCases, ReadsTheBytesTheLengthCharacterAnnounces) {
  EXPECT_EQ(DecodeUULine(GetParam().line), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUULineCases,
    testing::Values(DecodeCase{"Cat", "#0V%T`", "Cat"}, DecodeCase{"OneByte", "!00", Hex("41")},
                    DecodeCase{"LengthZero", "`", ""}, DecodeCase{"SpaceReadsAsZero", "#0V%T ", "Cat"},
                    DecodeCase{"SpacesAsData", "#    ", Hex("00 00 00")},
                    // Too few characters: the missing bits are 0.
                    DecodeCase{"LengthWithoutData", "#", Hex("00 00 00")},
                    DecodeCase{"ShortDataLine", "#0V", Hex("43 60 00")},
                    // Extra characters after the needed ones are read and ignored.
                    DecodeCase{"ExtraCharactersIgnored", "!00MMMM", Hex("41")},
                    // Choices for lines that carry no valid length: no bytes.
                    DecodeCase{"EmptyLine", "", ""}, DecodeCase{"LengthAbove45", "N0V%T", ""},
                    DecodeCase{"LengthAbove45WithLowerCase", "Sizes: abc", ""},
                    DecodeCase{"HighestLength", "_", ""}),
    [](const auto& info) { return info.param.name; });

TEST(DecodeUULine, FullLineReadsExactly60DataCharacters) {
  const std::string data = Bytes(45, 7);
  const std::string line = EncodeUULine(data);
  EXPECT_EQ(DecodeUULine(line), data);
  EXPECT_EQ(DecodeUULine(line + "Q"), data);       // a 61st data character is ignored
  EXPECT_EQ(DecodeUULine(line + "abc"), data);     // and never read, so it cannot be invalid
  // "M" and 40 data characters remain: 240 bits, which are the first 30 bytes. The length still
  // says 45, so 15 zero bytes follow.
  const std::string shortened = line.substr(0, 41);  // missing characters count as 0
  std::string expected = data.substr(0, 30);
  expected.append(15, '\0');
  EXPECT_EQ(DecodeUULine(shortened), expected);
}

TEST(DecodeUULine, RaisesInvalidCharacterAndLeavesTheBufferAsItWas) {
  // An invalid character is placed among the needed data, as the length, after the needed data of
  // a short line, and as the 60th data character of a full line, the last one that is read.
  for (const std::string& line : std::vector<std::string>{"#0v%T`", "a0V%T", "#0V%T`a", "!0\x7F", "!0\t",
                                                          "M" + std::string(59, '0') + "~"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(MessageOf<EInOutError>([&] { DecodeUULine(line); }), "Invalid Character");
    // The buffer must stay as it was although valid characters come before the bad one in most of
    // these lines, so no partial result may be left in it.
    std::string out = "kept";
    EXPECT_EQ(MessageOf<EInOutError>([&] { DecodeUULine(line, out); }), "Invalid Character");
    EXPECT_EQ(out, "kept");
  }
}

struct BeginCase {
  const char* line;
  bool isBegin;
};

class IsUUBeginLineCases : public testing::TestWithParam<BeginCase> {};

TEST_P(IsUUBeginLineCases, NeedsBeginAndAnIntegerMode) {
  EXPECT_EQ(IsUUBeginLine(GetParam().line), GetParam().isBegin) << GetParam().line;
}

// The mode field is three characters wide. In "begin 64 x" it is "64 ", and the blank at its end
// makes it no integer, while " 64" with the blank in front is accepted. "$1F" counts as an
// integer, "0x1" does not. The tests are numbered because the lines hold spaces and signs that
// GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(Cases, IsUUBeginLineCases,
                         testing::Values(BeginCase{"begin 644 a.txt", true}, BeginCase{"BEGIN 600 x", true},
                                         BeginCase{"Begin 600 x", true}, BeginCase{"begin 644", true},
                                         BeginCase{"begin\t644 a", true}, BeginCase{"begin $1F x", true},
                                         BeginCase{"begin -12 x", true}, BeginCase{"begin +12 x", true},
                                         BeginCase{"begin +1 x", false},
                                         // The first three characters after trimming are taken as they are.
                                         BeginCase{"begin  64", true}, BeginCase{"begin 64 x", false},
                                         BeginCase{"begin6", false}, BeginCase{"begin 6", false},
                                         BeginCase{"beginner's luck", false}, BeginCase{"begin $ x", false},
                                         BeginCase{"begin 0x1 a", false}, BeginCase{"begin 6a4 x", false},
                                         BeginCase{"begin + 1 x", false}, BeginCase{"xbegin 644 a", false},
                                         BeginCase{"", false}, BeginCase{"begin          ", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(UUBeginFileName, TakesTheRestOrTheQuotedName) {
  const struct {
    std::string line;
    // An unquoted name is the whole rest, with its inner and trailing spaces. A quoted one ends at
    // the second quote, and without that quote the name is empty.
    std::string name;
  } cases[] = {
      {"begin 644 a.txt", "a.txt"},
      {"BEGIN 600 x", "x"},
      {"begin 644 \"my file.txt\"", "my file.txt"},
      {"begin 644 \"a\" b", "a"},
      {"begin 644 \"my file.txt", ""},
      {"begin 644 name with spaces ", "name with spaces "},
      {"begin 644 ", ""},
      {"begin 644", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UUBeginFileName(c.line), c.name) << c.line;
}

// ---- Differential checks of the fast paths against the plain versions ----

// The encoder runs on its table path and on its SSSE3 blocks.
class UUEncodeDifferential : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, UUEncodeDifferential, test::KernelPathValues(), test::KernelPathName);

TEST_P(UUEncodeDifferential, EncoderMatchesThePlainAlgorithm) {
  std::mt19937 random(777);
  for (int i = 0; i < 20000; ++i) {
    const std::string data = RandomString(random, 45);
    const std::string expected = PlainEncodeLine(data);
    ASSERT_EQ(EncodeUULine(data), expected) << testing::PrintToString(data);
    char buffer[61];
    ASSERT_EQ(std::string(buffer, EncodeUULine(data, buffer)), expected);
  }
}

// The decoder runs on its table path and on its SSSE3 blocks.
class UUDecodeDifferential : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, UUDecodeDifferential, test::KernelPathValues(), test::KernelPathName);

TEST_P(UUDecodeDifferential, DecoderMatchesThePlainAlgorithm) {
  std::mt19937 random(31337);
  std::string alphabet(UUAlphabet);
  alphabet += ' ';
  const std::string withInvalid = alphabet + "az\r\x80";
  for (int i = 0; i < 40000; ++i) {
    std::string line = RandomString(random, 75, i % 5 == 0 ? withInvalid : alphabet);
    // Mostly plausible length characters, so most lines decode.
    if (!line.empty() && i % 7 != 0) line[0] = UUAlphabet[random() % 46];
    const std::optional<std::string> expected = PlainDecodeLine(line);
    std::string out = "pre";
    char buffer[45];
    if (expected) {
      DecodeUULine(line, out);
      ASSERT_EQ(out, "pre" + *expected) << line;
      ASSERT_EQ(std::string(buffer, DecodeUULine(line, buffer)), *expected) << line;
    } else {
      ASSERT_THROW(DecodeUULine(line, out), EInOutError) << line;
      ASSERT_EQ(out, "pre");
      ASSERT_THROW(DecodeUULine(line, buffer), EInOutError) << line;
    }
  }
}

TEST(UUCodeDifferential, EveryChunkRoundTrips) {
  std::mt19937 random(5);
  for (int i = 0; i < 5000; ++i) {
    const std::string data = RandomString(random, 45);
    ASSERT_EQ(DecodeUULine(EncodeUULine(data)), data);
  }
}

}  // namespace
}  // namespace nx
