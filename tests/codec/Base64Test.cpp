#include "codec/Base64.h"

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

// ---- Plain versions of the algorithms, step by step on bit strings, for differential checks ----

std::vector<int> BitsOfBytes(std::string_view bytes) {
  std::vector<int> bits;
  for (unsigned char b : bytes) {
    // Highest bit first, the order in which Base64 cuts bytes into sixes: 0x41 gives
    // 0,1,0,0,0,0,0,1.
    for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
  }
  return bits;
}

// Reads count bits as a number, highest first: 0,1,0,0,0,0 gives 16, the position of Q. The caller
// keeps from + count within bits, as there is no range check.
int ValueOfBits(const std::vector<int>& bits, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value * 2 + bits[from + i];
  return value;
}

// One byte "A" gives 8 bits, filled with zeros to 12. These read as 16 and 16, so "QQ", and two
// pads complete the group to "QQ==".
std::string PlainEncodeLine(std::string_view data) {
  if (data.empty()) return "";
  std::vector<int> bits = BitsOfBytes(data);
  while (bits.size() % 6 != 0) bits.push_back(0);
  std::string line;
  for (std::size_t i = 0; i < bits.size(); i += 6) line += Base64Alphabet[ValueOfBits(bits, i, 6)];
  while (line.size() % 4 != 0) line += '=';
  return line;
}

// nullopt stands for "Invalid Character".
std::optional<std::string> PlainDecodeLine(std::string_view line) {
  if (line.empty()) return "";
  std::vector<int> bits;
  for (char ch : line) {
    // A pad counts as 63 wherever it stands, so it adds six one bits instead of ending the line.
    // "QQ==" thus first yields 41 0F FF, and the trailing pads then remove the last two bytes.
    int value = 63;
    if (ch != '=') {
      const auto position = Base64Alphabet.find(ch);
      if (position == std::string_view::npos) return std::nullopt;
      value = static_cast<int>(position);
    }
    for (int i = 5; i >= 0; --i) bits.push_back((value >> i) & 1);
  }
  while (bits.size() % 8 != 0) bits.push_back(0);
  std::string bytes;
  for (std::size_t i = 0; i < bits.size(); i += 8) bytes += static_cast<char>(ValueOfBits(bits, i, 8));
  // Only the unbroken run of pads at the end is counted; the i > 0 test stops the scan on a line
  // made of pads alone.
  std::size_t pads = 0;
  for (std::size_t i = line.size(); i > 0 && line[i - 1] == '='; --i) ++pads;
  // The limit matters for "====": its 24 bits make three bytes but there are four pads, and an
  // unlimited subtraction would wrap around.
  bytes.resize(bytes.size() - std::min(pads, bytes.size()));
  return bytes;
}

std::string PlainEncodeText(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
  // then enter the sums as negative values.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The subtraction cannot wrap: i advances by 3 only when at least 3 bytes are left.
  for (; s.size() - i >= 3; i += 3) {
    const unsigned value = byte(i) * 65536u + byte(i + 1) * 256u + byte(i + 2);
    // Takes the 24 bits from the top in sixes: "abc" is 0x616263, which splits into 24, 22, 9 and
    // 35, giving "YWJj".
    for (int shift = 18; shift >= 0; shift -= 6) out += Base64Alphabet[(value >> shift) % 64];
  }
  if (s.size() - i == 2) {
    const unsigned value = byte(i) * 65536u + byte(i + 1) * 256u;
    // Two bytes fill 16 bits, so three characters carry them, the last with two zero bits; the
    // fourth place is the pad.
    for (int shift = 18; shift >= 6; shift -= 6) out += Base64Alphabet[(value >> shift) % 64];
    out += "=";
  } else if (s.size() - i == 1) {
    const unsigned value = byte(i) * 65536u;
    for (int shift = 18; shift >= 12; shift -= 6) out += Base64Alphabet[(value >> shift) % 64];
    out += "==";
  }
  return out;
}

// Collects characters in groups of four: accumulator holds their bits, c how many were taken and p
// how many of those were pads. A group still short of four at the end is dropped, so "QUJ" gives
// nothing.
std::string PlainDecodeText(std::string_view s) {
  const std::size_t n = s.size();
  unsigned long accumulator = 0;
  int c = 0;
  int p = 0;
  std::string out;
  for (std::size_t k = 0; k < n; ++k) {
    const auto position = Base64Alphabet.find(s[k]);
    if (position != std::string_view::npos) {
      accumulator = accumulator * 64 + position;
      // Written as k + 2 >= n because n - 2 would wrap for texts shorter than two characters. A
      // pad further forward falls through to the skipped characters.
      ++c;
    } else if (s[k] == '=' && k + 2 >= n) {
      accumulator = accumulator * 64;
      ++c;
      ++p;
    } else {
      continue;
    }
    if (c == 4) {
      const char bytes[3] = {static_cast<char>(accumulator / 65536 % 256), static_cast<char>(accumulator / 256 % 256),
                             static_cast<char>(accumulator % 256)};
      // Two positions at most can hold pads, so p is at most 2 and at least one byte is added.
      // "QQ=A" has one pad and gives 41 00: the A after the pad still fills the group.
      out.append(bytes, 3 - p);
      accumulator = 0;
      c = 0;
      p = 0;
    }
  }
  return out;
}

// ---- Fixed cases ----

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Base64CharValue, GivesThePositionInTheAlphabetAndSixOneBitsForThePad) {
  for (std::size_t i = 0; i < Base64Alphabet.size(); ++i) {
    EXPECT_EQ(Base64CharValue(Base64Alphabet[i]), static_cast<int>(i)) << Base64Alphabet[i];
  }
  EXPECT_EQ(Base64CharValue('='), 63);
}

TEST(Base64CharValue, RaisesInvalidCharacterForEverythingElse) {
  for (int b = 0; b < 256; ++b) {
    const char ch = static_cast<char>(b);
    // Skips the 65 accepted characters, leaving 191 byte values that must raise, the high ones
    // included.
    if (ch == '=' || Base64Alphabet.find(ch) != std::string_view::npos) continue;
    EXPECT_EQ(MessageOf<EInOutError>([&] { Base64CharValue(ch); }), "Invalid Character");
  }
}

// The name becomes part of the test's name, so within one suite it must be unique and made of
// letters, digits or underscores.
struct LineCase {
  const char* name;
  std::string bytes;
  std::string line;
};

class Base64LineRoundTrip : public testing::TestWithParam<LineCase> {};

TEST_P(Base64LineRoundTrip, EncodesAndDecodesBothWays) {
  const LineCase& c = GetParam();
  // Both directions are held against fixed text, since a mistake shared by encoder and decoder
  // would survive a mere round trip.
  EXPECT_EQ(EncodeBase64Line(c.bytes), c.line);
  EXPECT_EQ(DecodeBase64Line(c.line), c.bytes);
}

// The zero and high bytes also bring out "/" and "+", the last two characters of the alphabet. For
// the full chunk, "xxx" encodes to "eHh4" and 57 bytes are 19 such groups.
INSTANTIATE_TEST_SUITE_P(Cases, Base64LineRoundTrip,
                         testing::Values(LineCase{"Empty", "", ""}, LineCase{"OneByte", "A", "QQ=="},
                                         LineCase{"TwoBytes", "AB", "QUI="}, LineCase{"ThreeBytes", "ABC", "QUJD"},
                                         LineCase{"ZeroAndHighBytes", Hex("00 FF FE 00"), "AP/+AA=="},
                                         LineCase{"FullChunk", std::string(57, 'x'), Repeat("eHh4", 19)}),
                         [](const auto& info) { return info.param.name; });

TEST(EncodeBase64Line, FullChunkOf57BytesGivesA76CharacterLineWithoutPad) {
  std::string chunk(57, '\0');
  // The factor 37 is odd, so the 57 bytes all differ and a swapped or repeated group would show.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 37 + 11);
  const std::string line = EncodeBase64Line(chunk);
  EXPECT_EQ(line.size(), 76u);
  EXPECT_EQ(line.find('='), std::string::npos);
  EXPECT_EQ(DecodeBase64Line(line), chunk);
}

struct DecodeLineCase {
  const char* name;
  std::string line;
  std::string bytes;
};

class DecodeBase64LineQuirks : public testing::TestWithParam<DecodeLineCase> {};

TEST_P(DecodeBase64LineQuirks, DecodesAsTheBitStringDictates) {
  EXPECT_EQ(DecodeBase64Line(GetParam().line), GetParam().bytes);
}

// Expected bytes follow from the bits: "QQ" is 12 bits, filled with zeros to 16, hence 41 00.
// "Q=JD" is 010000 111111 001001 000011, which regroups to 43 F2 43.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBase64LineQuirks,
    testing::Values(
        // A length that is not a multiple of 4 keeps the byte made of the left-over bits.
        DecodeLineCase{"TwoCharactersKeepAZeroByte", "QQ", Hex("41 00")},
        DecodeLineCase{"OneCharacterGivesOneByte", "Q", Hex("40")},
        DecodeLineCase{"SixCharacters", "QUJDRA", Hex("41 42 43 44 00")},
        // "=" inside a line is six 1 bits.
        DecodeLineCase{"PadInsideReadsAsSixOneBits", "Q=JD", Hex("43 F2 43")},
        // Each trailing "=" drops one byte, never more than there are.
        DecodeLineCase{"FourPadsGiveNothing", "====", ""}, DecodeLineCase{"OnePadAlone", "=", ""},
        DecodeLineCase{"ThreeTrailingPadsDropTheirOwnBytes", "QUJD===", Hex("41 42 43")},
        DecodeLineCase{"PadsOnlyCountAtTheVeryEnd", "QQ==QUJD", Hex("41 0F FF 41 42 43")}),
    [](const auto& info) { return info.param.name; });

TEST(DecodeBase64Line, RaisesInvalidCharacterAndLeavesTheBufferAsItWas) {
  // The two strings with an explicit length hold four characters; without it, the one with the
  // zero byte would end after "QU".
  const std::vector<std::string> lines = {"QU JD", "QUJD\r", "QUJD\n", "\tQUJD", "QUJD!", "QUJDQUJD-",
                                         std::string("QU\0D", 4), std::string("QUJ\xC3", 4)};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(MessageOf<EInOutError>([&] { DecodeBase64Line(line); }), "Invalid Character");
    // In cases such as "QUJD!" a whole valid group precedes the bad character, so the decoder must
    // not leave that group's bytes behind.
    std::string out = "kept";
    EXPECT_EQ(MessageOf<EInOutError>([&] { DecodeBase64Line(line, out); }), "Invalid Character");
    EXPECT_EQ(out, "kept");
  }
}

TEST(Base64LineCodec, AppendingFormsAddToTheCallersBuffer) {
  std::string out = "x";
  EncodeBase64Line("AB", out);
  EncodeBase64Line("", out);
  EncodeBase64Line("ABC", out);
  // Each call encodes its input by itself: the pad of "AB" stays in the middle, and the empty
  // input adds nothing.
  EXPECT_EQ(out, "xQUI=QUJD");
  std::string bytes = "y";
  DecodeBase64Line("QUI=", bytes);
  DecodeBase64Line("", bytes);
  DecodeBase64Line("QQ==", bytes);
  EXPECT_EQ(bytes, "yABA");
}

struct TextCase {
  const char* name;
  std::string encoded;
  std::string decoded;
};

class DecodeBase64TextCases : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeBase64TextCases, SkipsWhatIsNotAlphabetOrFinalPad) {
  EXPECT_EQ(DecodeBase64Text(GetParam().encoded), GetParam().decoded);
}

// The pad rule counts positions in the whole text, line breaks included. In "QQ==\r\n" the pads
// stand at 2 and 3 of 6 characters, too early to count, so only two characters are collected. In
// "QUI=" the pad at 3 of 4 does count.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBase64TextCases,
    testing::Values(TextCase{"Plain", "YWJj", "abc"}, TextCase{"SpaceInside", "YW Jj", "abc"},
                    TextCase{"CrLfInside", "YW\r\nJj", "abc"}, TextCase{"OnePadAtTheEnd", "QUI=", "AB"},
                    TextCase{"TwoPadsAtTheEnd", "QQ==", "A"},
                    // The pads are no longer among the last two positions: the group stays incomplete.
                    TextCase{"PadsFollowedByCrLf", "QQ==\r\n", ""},
                    TextCase{"PadInsideIsSkipped", "YW=Jj", "abc"},
                    TextCase{"IncompleteGroupDropped", "QUJ", ""}, TextCase{"ZeroByteStays", "AAAA", Hex("00 00 00")},
                    TextCase{"Empty", "", ""}, TextCase{"OnlyJunk", "!!\r\n**", ""},
                    TextCase{"TwoGroupsAndJunk", "Y*WJj-QUJD.", "abcABC"},
                    TextCase{"PadBeforeLastCharacterCountsAsZeroBits", "QQ=A", Hex("41 00")}),
    [](const auto& info) { return info.param.name; });

TEST(EncodeBase64Text, EncodesWithoutLineBreaksAtAnySize) {
  EXPECT_EQ(EncodeBase64Text(""), "");
  EXPECT_EQ(EncodeBase64Text("abc"), "YWJj");
  EXPECT_EQ(EncodeBase64Text("ab"), "YWI=");
  EXPECT_EQ(EncodeBase64Text("a"), "YQ==");
  // 12288 is a multiple of 3 and needs no pad; 12289 and 100000 each leave one byte over and end
  // in two pads.
  for (const std::size_t size : {12288u, 12289u, 100000u}) {
    std::string data(size, '\0');
    // The i >> 8 term changes the pattern after every 256 bytes, so blocks written in the wrong
    // order would not go unnoticed.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 131 + (i >> 8));
    const std::string encoded = EncodeBase64Text(data);
    // Rounds up to whole groups: 12289 bytes make 4097 groups, so 16388 characters.
    EXPECT_EQ(encoded.size(), 4 * ((size + 2) / 3));
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeBase64Text(encoded), data);
  }
  EXPECT_EQ(EncodeBase64Text(std::string(12288, '\xFF')).size(), 16384u);
}

// ---- Differential checks of the fast paths against the plain versions ----

// Each check runs on the byte-wise table path and on the vector kernels.
class Base64Differential : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, Base64Differential, test::KernelPathValues(), test::KernelPathName);

TEST_P(Base64Differential, LineEncoderMatchesThePlainAlgorithm) {
  std::mt19937 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    const std::string data = RandomString(random, 60);
    const std::string expected = PlainEncodeLine(data);
    ASSERT_EQ(EncodeBase64Line(data), expected) << testing::PrintToString(data);
    char buffer[80];
    // The buffer form returns a length and the string is built from it, so no terminating zero is
    // needed: 60 bytes encode to exactly the 80 characters of buffer.
    ASSERT_EQ(std::string(buffer, EncodeBase64Line(data, buffer)), expected);
  }
}

TEST_P(Base64Differential, LineDecoderMatchesThePlainAlgorithm) {
  std::mt19937 random(4711);
  const std::string mostlyValid = std::string(Base64Alphabet) + "=====";
  const std::string withInvalid = mostlyValid + " \r\n\t!-\x80";
  for (int i = 0; i < 40000; ++i) {
    // Three lines in four come from the set without invalid characters; otherwise long lines would
    // nearly always be rejected and their decoded bytes seldom compared.
    const std::string line = RandomString(random, 90, i % 4 == 0 ? withInvalid : mostlyValid);
    const std::optional<std::string> expected = PlainDecodeLine(line);
    // The prefix shows whether the appending form keeps earlier contents, both after success and
    // after a throw.
    std::string out = "pre";
    char buffer[90];
    if (expected) {
      ASSERT_EQ(DecodeBase64Line(line), *expected) << line;
      DecodeBase64Line(line, out);
      ASSERT_EQ(out, "pre" + *expected) << line;
      ASSERT_EQ(std::string(buffer, DecodeBase64Line(line, buffer)), *expected) << line;
    } else {
      ASSERT_THROW(DecodeBase64Line(line, out), EInOutError) << line;
      ASSERT_EQ(out, "pre");
      ASSERT_THROW(DecodeBase64Line(line, buffer), EInOutError) << line;
    }
  }
}

TEST_P(Base64Differential, TextEncoderMatchesThePlainAlgorithm) {
  std::mt19937 random(99);
  for (int i = 0; i < 5000; ++i) {
    const std::string data = RandomString(random, 400);
    ASSERT_EQ(EncodeBase64Text(data), PlainEncodeText(data)) << testing::PrintToString(data);
  }
}

TEST_P(Base64Differential, TextDecoderMatchesThePlainAlgorithm) {
  std::mt19937 random(1234567);
  // Mostly clean text so that long runs take the fast path, with junk and pads sprinkled in.
  const std::string clean = std::string(Base64Alphabet) + std::string(Base64Alphabet);
  // The alphabet appears twice to thin out the rest: 11 of the 139 characters are pads or junk.
  const std::string dirty = clean + "==== \r\n\t!\x80\xFF";
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomString(random, 300, i % 3 == 0 ? clean + "=" : dirty);
    ASSERT_EQ(DecodeBase64Text(text), PlainDecodeText(text)) << text;
  }
  for (int i = 0; i < 2000; ++i) {
    const std::string text = RandomString(random, 200);
    ASSERT_EQ(DecodeBase64Text(text), PlainDecodeText(text)) << testing::PrintToString(text);
  }
}

TEST_P(Base64Differential, DecodersMatchOnLongInputsWithSingleOddCharactersAtEveryOffset) {
  // Long clean runs go eight characters at a time; one "=", line break or invalid character falls
  // at any offset of such a step, so both groups of a step and the fallback after it are crossed.
  std::mt19937 random(515);
  const std::string clean = std::string(Base64Alphabet);
  const std::string odd = "=\r\n \x80!";
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomString(random, 255, clean);
    // Puts in up to two odd characters, possibly at the same place. The test for an empty text
    // comes before the remainder by its size, which would divide by zero.
    for (std::size_t n = random() % 3; n > 0 && !text.empty(); --n) text[random() % text.size()] = odd[random() % odd.size()];
    const std::optional<std::string> line = PlainDecodeLine(text);
    if (line) {
      ASSERT_EQ(DecodeBase64Line(text), *line) << text;
    } else {
      ASSERT_THROW(DecodeBase64Line(text), EInOutError) << text;
    }
    // The same text stands at both ends, so a pad among its last two characters is normally junk
    // in the front copy and a real pad in the back one. The middle part's varying length shifts
    // the back copy against the block steps.
    const std::string longText = text + RandomString(random, 2000, clean) + text;
    ASSERT_EQ(DecodeBase64Text(longText), PlainDecodeText(longText)) << longText;
  }
}

TEST_P(Base64Differential, DecodersMatchWithEveryByteValueAtEveryOffsetOfTheBlocks) {
  // Sixteen characters are judged at once, the last groups by a block that overlaps the one before;
  // each of the 256 byte values at each position must be told apart exactly as the tables do.
  std::mt19937 random(16);
  // 52 characters are three blocks of sixteen plus one group of four, so the overlapping last
  // block is needed.
  std::string clean(52, '\0');
  for (char& ch : clean) ch = Base64Alphabet[random() % Base64Alphabet.size()];
  // Tries 256 values at 52 places, 13312 texts, so no result depends on chance hitting a certain
  // pair.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < clean.size(); ++at) {
      std::string text = clean;
      text[at] = static_cast<char>(byte);
      const std::optional<std::string> line = PlainDecodeLine(text);
      // The decoders need separate references here: with "=" at offset 50, the line decoder reads
      // six one bits and keeps 39 bytes, while the text decoder takes a pad and gives 38.
      if (line) {
        ASSERT_EQ(DecodeBase64Line(text), *line) << byte << " at " << at;
      } else {
        ASSERT_THROW(DecodeBase64Line(text), EInOutError) << byte << " at " << at;
      }
      ASSERT_EQ(DecodeBase64Text(text), PlainDecodeText(text)) << byte << " at " << at;
    }
  }
}

}  // namespace
}  // namespace nx
