#include "codec/QuotedPrintable.h"

#include <gtest/gtest.h>

#include <random>

#include "core/Exception.h"
#include "QuotedPrintablePlain.h"
#include "../support/TestHelpers.h"
#include "TestSupport.h"

namespace nx {
namespace {

using test::Lines;
using test::MessageOf;
using test::Hex;
using test::PlainDecode;
using test::PlainEncode;
using test::PlainEscape;
using test::RandomString;

// ---- Helpers running the codec ----

Lines Encode(std::string_view bytes, Lines lines = {}) {
  EncodeQuotedPrintableLines(bytes, lines);
  return lines;
}

std::string Decode(const Lines& lines) {
  TMemoryStream stream;
  TQuotedPrintableDecoder decoder(stream);
  for (const std::string& line : lines) decoder.Add(line);
  decoder.Finish();
  return stream.Release();
}

// ---- Fixed cases ----

struct EncodeCase {
  // Becomes part of the test's name, so GoogleTest needs it unique within the table and free of
  // spaces and punctuation.
  const char* name;
  std::string bytes;
  Lines lines;
};

// Tests on this fixture run as suite "Cases/QuotedPrintableEncode", so the plain TEST blocks named
// QuotedPrintableEncode below form a separate suite and may use another fixture.
class QuotedPrintableEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(QuotedPrintableEncode, CutsAtLineBreaksAndEscapes) { EXPECT_EQ(Encode(GetParam().bytes), GetParam().lines); }

const std::string kSeventy = std::string(39, 'a') + " " + std::string(30, 'b');
const std::string kSixtyFive = std::string(65, 'c');

// A paragraph of 65 bytes or more is cut, counted before escaping. In kSeventy the space is byte
// 40, so the cut falls before it: 39 letters and "=", then the space and 30 letters. Without a
// usable space 65 bytes are taken, and kSixtyFive leaves an empty rest that still becomes a line.
// Two break bytes in a row, in whatever mix, end one paragraph. The case with a zero byte passes
// its length, since a literal would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableEncode,
    ::testing::Values(
        EncodeCase{"FullStopAndEquals", "a.b=c\r\n", {"a=2Eb=3Dc"}}, EncodeCase{"Tab", "x\ty\r\n", {"x=09y"}},
        EncodeCase{"HighByte", "caf\xE9\r\n", {"caf=E9"}},
        EncodeCase{"ZeroByteIsData", std::string("a\0b\r\n", 5), {"a=00b"}},
        EncodeCase{"SpaceStaysAtLineEnd", "a \r\n", {"a "}},
        EncodeCase{"LastByteLfIsData", "a\n", {"a=0A"}}, EncodeCase{"LastByteCrIsData", "a\r", {"a=0D"}},
        EncodeCase{"LoneTab", "\t", {"=09"}}, EncodeCase{"CrLf", "a\r\nb", {"a", "b"}},
        EncodeCase{"LfLf", "a\n\nb", {"a", "b"}}, EncodeCase{"LfCr", "a\n\rb", {"a", "b"}},
        EncodeCase{"CrCr", "a\r\rb", {"a", "b"}}, EncodeCase{"TwoBreaks", "a\r\n\r\nb", {"a", "", "b"}},
        EncodeCase{"ThirdBreakByteStartsAnEmptyParagraph", "a\r\n\rb", {"a", "", "b"}},
        EncodeCase{"OnlyCrLf", "\r\n", {""}}, EncodeCase{"EmptyStream", "", {}},
        EncodeCase{"SpaceAtPosition40", kSeventy + "\r\n", {std::string(39, 'a') + "=", " " + std::string(30, 'b')}},
        EncodeCase{"SixtyFiveWithoutSpace", kSixtyFive + "\r\n", {kSixtyFive + "=", ""}},
        EncodeCase{"SixtyFourFitsOnOneLine", std::string(64, 'd'), {std::string(64, 'd')}},
        EncodeCase{"SpaceAs66thByteEndsAFullSegment",
                   std::string(65, 'e') + " f",
                   {std::string(65, 'e') + "=", " f"}},
        EncodeCase{"SpaceAtTheStartIsNotACut",
                   " " + std::string(69, 'g'),
                   {" " + std::string(64, 'g') + "=", std::string(5, 'g')}},
        EncodeCase{"CutBeforeEscaping",
                   std::string(66, '.'),
                   {PlainEscape(std::string(65, '.')) + "=", "=2E"}},
        EncodeCase{"LastOfSeveralSpacesBeforeTheLimit",
                   "aa bb cc " + std::string(70, 'h'),
                   {"aa bb cc=", " " + std::string(64, 'h') + "=", std::string(6, 'h')}}),
    [](const auto& info) { return info.param.name; });

// Escaping triples the 65 full stops to 195 characters and the soft break adds one.
TEST(QuotedPrintableEncode, EscapedFullSegmentReaches196Characters) {
  const Lines lines = Encode(std::string(65, '.') + "x");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 3u * 65 + 1);
  EXPECT_EQ(lines[1], "x");
}

TEST(QuotedPrintableEncode, AppendsToTheList) {
  EXPECT_EQ(Encode("one\r\ntwo", {"kept"}), (Lines{"kept", "one", "two"}));
}

TEST(QuotedPrintableEncode, ParagraphAboveTheLimitRaisesAndKeepsEarlierLines) {
  const std::string largest(QPMaxEncodeParagraph, 'x');
  EXPECT_EQ(Encode(largest + "\r\n").size(), 24575u / 65 + 1);
  Lines lines;
  const std::string data = "first\r\n" + largest + "y\r\nlast";
  EXPECT_EQ(MessageOf<Exception>([&] { EncodeQuotedPrintableLines(data, lines); }), "Paragraph is too large");
  EXPECT_EQ(lines, Lines{"first"});
}

TEST(QuotedPrintableEncode, TextFormAppendsTheLinesWithCrLfAndKeepsThemOnFailure) {
  std::string text = "head";
  EncodeQuotedPrintableText("a.b\r\n\r\n" + kSeventy, text);
  EXPECT_EQ(text, "heada=2Eb\r\n\r\n" + std::string(39, 'a') + "=\r\n " + std::string(30, 'b') + "\r\n");

  const std::string tooLarge = "first\r\n" + std::string(QPMaxEncodeParagraph + 1, 'x');
  text.clear();
  EXPECT_EQ(MessageOf<Exception>([&] { EncodeQuotedPrintableText(tooLarge, text); }), "Paragraph is too large");
  EXPECT_EQ(text, "first\r\n");
}

struct DecodeCase {
  const char* name;
  Lines lines;
  std::string bytes;
};

class QuotedPrintableDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QuotedPrintableDecode, JoinsSoftBreaksAndUnescapes) { EXPECT_EQ(Decode(GetParam().lines), GetParam().bytes); }

// The results are as if a line were cut to 255 characters, then tested for a final "=", and only
// then unescaped. So "=" at position 255 joins although "zzz" follows, while "x=3D" ends its
// paragraph. A paragraph ending in 0x1A gets no CR LF. Its expected text is split into two
// literals because "\x1Ad" would be read as one hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableDecode,
    ::testing::Values(
        DecodeCase{"SoftBreakJoins", {"ab=", "cd"}, "abcd\r\n"},
        DecodeCase{"EscapedEqualsAtTheEndIsNoSoftBreak", {"x=3D"}, "x=\r\n"},
        DecodeCase{"NoHexDigitsStay", {"a=zz"}, "a=zz\r\n"}, DecodeCase{"OneHexDigitIsNotEnough", {"=4g"}, "=4g\r\n"},
        DecodeCase{"LowerCaseHex", {"caf=e9"}, "caf\xE9\r\n"}, DecodeCase{"TwoEscapes", {"=41=42"}, "AB\r\n"},
        // At the second-to-last position only one character follows; one hexadecimal digit is a number.
        DecodeCase{"SingleDigitAtTheEnd", {"a=4"}, "a\x04\r\n"},
        DecodeCase{"CtrlZGetsNoLineEnd", {"abc=1A", "d"}, "abc\x1A" "d\r\n"},
        DecodeCase{"RawCtrlZGetsNoLineEnd", {"abc\x1A"}, "abc\x1A"},
        DecodeCase{"EmptyLines", {"", ""}, "\r\n\r\n"}, DecodeCase{"EmptyList", {}, ""},
        DecodeCase{"SoftBreakOnTheLastLine", {"ab="}, "ab"}, DecodeCase{"LoneSoftBreak", {"="}, ""},
        DecodeCase{"DecodedBytesAreNotRescanned", {"=3D41"}, "=41\r\n"},
        DecodeCase{"OnlyThe255FirstCharactersCount", {std::string(300, 'a')}, std::string(255, 'a') + "\r\n"},
        DecodeCase{"SoftBreakAtPosition255", {std::string(254, 'a') + "=zzz", "b"}, std::string(254, 'a') + "b\r\n"},
        DecodeCase{"ZeroByte", {"a=00b"}, std::string("a\0b\r\n", 5)}),
    [](const auto& info) { return info.param.name; });

TEST(QuotedPrintableDecode, WritesAtTheStreamsPosition) {
  TMemoryStream stream;
  stream.WriteString("head:");
  TQuotedPrintableDecoder decoder(stream);
  decoder.Add("x=3Dy");
  decoder.Finish();
  EXPECT_EQ(stream.View(), "head:x=y\r\n");
}

TEST(QuotedPrintableDecode, OneLineAloneHasNoLineBreakNorSoftBreak) {
  EXPECT_EQ(DecodeQuotedPrintableLine("caf=E9 =3D"), "caf\xE9 =");
  EXPECT_EQ(DecodeQuotedPrintableLine("ab="), "ab");
  EXPECT_EQ(DecodeQuotedPrintableLine(""), "");
  EXPECT_EQ(DecodeQuotedPrintableLine(std::string(254, 'a') + "=zz"), std::string(254, 'a'));
}

TEST(QuotedPrintableDecode, ParagraphAboveTheLimitRaisesAndKeepsEarlierParagraphs) {
  // 24,572 bytes joined by soft breaks plus CR LF fill the limit exactly.
  Lines largest;
  for (int i = 0; i < 6143; ++i) largest.push_back("abcd=");
  largest.push_back("");
  EXPECT_EQ(Decode(largest).size(), QPMaxDecodeParagraph);

  Lines lines = {"first"};
  lines.insert(lines.end(), largest.begin(), largest.end() - 1);
  lines.push_back("z");
  EXPECT_EQ(MessageOf<Exception>([&] { Decode(lines); }), "Paragraph is too large");
  TMemoryStream stream;
  TQuotedPrintableDecoder decoder(stream);
  EXPECT_EQ(MessageOf<Exception>([&] {
              for (const std::string& line : lines) decoder.Add(line);
            }),
            "Paragraph is too large");
  EXPECT_EQ(stream.View(), "first\r\n");
}

TEST(QuotedPrintableDecode, ManyParagraphsComeOutWholeAcrossTheDecodersPieces) {
  // Over 64 KiB of output, so the decoder writes it in several pieces; soft breaks and Ctrl-Z
  // endings fall on both sides of the piece bounds.
  Lines lines;
  for (int i = 0; i < 6000; ++i) {
    std::string line = "line " + std::to_string(i) + " caf=E9 =3D";
    if (i % 7 == 0 || (i >= 505 && i <= 530)) line += "=";
    if (i % 101 == 0) line += "=1A";
    if (i == 1000) line = std::string(300, 'x') + "=";  // "=" beyond the decoder's 255 characters
    lines.push_back(line);
  }
  std::string expected;
  ASSERT_TRUE(PlainDecode(lines, expected));
  EXPECT_GT(expected.size(), 65536u);
  EXPECT_EQ(Decode(lines), expected);
}

// The text has to use CR LF throughout, also at its end, to come back unchanged, because the
// decoder writes CR LF whatever break the encoder saw. The 150 letters are cut into 65, 65 and 20
// and joined again.
TEST(QuotedPrintableRoundTrip, TextWithCrLfLinesComesBack) {
  const std::string text =
      "Dear reader,\r\nthe price is 10.50 = ten and a half, caf\xE9 included.\r\n\r\n" + std::string(150, 'w') +
      "\r\n" + "A long line with spaces that goes on and on and on and on and on and on and on and on.\r\n";
  EXPECT_EQ(Decode(Encode(text)), text);
}

// ---- Differential checks of the fast paths against the plain versions ----

void ExpectEncodeMatchesPlain(const std::string& bytes) {
  Lines expected;
  const bool fits = PlainEncode(bytes, expected);
  // The text form holds the same lines, each followed by CR LF, after what the text held before.
  std::string expectedText = "before\r\n";
  for (const std::string& line : expected) expectedText += line + "\r\n";
  Lines actual;
  std::string text = "before\r\n";
  if (fits) {
    EncodeQuotedPrintableLines(bytes, actual);
    EncodeQuotedPrintableText(bytes, text);
  } else {
    EXPECT_THROW(EncodeQuotedPrintableLines(bytes, actual), Exception);
    EXPECT_THROW(EncodeQuotedPrintableText(bytes, text), Exception);
  }
  EXPECT_EQ(actual, expected) << ::testing::PrintToString(bytes.substr(0, 200));
  EXPECT_EQ(text, expectedText) << ::testing::PrintToString(bytes.substr(0, 200));
}

// Every check runs on the table path and on the wide kernels.
class QuotedPrintableDifferential : public test::KernelPaths {};

INSTANTIATE_TEST_SUITE_P(Paths, QuotedPrintableDifferential, test::KernelPathValues(), test::KernelPathName);

TEST_P(QuotedPrintableDifferential, EncoderMatchesThePlainAlgorithm) {
  std::mt19937 random(2026);
  const std::string pool = "aaaabbbbccccdddd        ..==\r\n\r\n\t\xE9\xFF" + std::string(1, '\0');
  const std::string wordy = "abcdefghij  \r\n";
  for (int i = 0; i < 4000; ++i) ExpectEncodeMatchesPlain(RandomString(random, 400, i % 2 ? pool : wordy));
  for (int i = 0; i < 200; ++i) ExpectEncodeMatchesPlain(RandomString(random, 300, "xyz.\n"));
  for (int i = 0; i < 200; ++i) ExpectEncodeMatchesPlain(RandomString(random, 300, "xyz.\r"));
}

TEST_P(QuotedPrintableDifferential, EncoderMatchesOnPlainRunsWithBytesAtTheEscapeBounds) {
  // Long runs of plain bytes go eight at a time; the single bytes between them sit on both sides of
  // every bound of the escaped set and fall at every offset within an eight-byte word.
  std::mt19937 random(77);
  const std::string plain = "abcdefghijklmnopqrstuvwxyz ABCXYZ0189-/<>~!";
  const std::string bounds = std::string("\x1F\x20\x2D\x2E\x2F\x3C\x3D\x3E\x7E\x7F\x80\x81\xFF\t") + '\0';
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    const std::size_t size = random() % 500;
    while (bytes.size() < size) {
      bytes += RandomString(random, 30, plain);
      bytes += bounds[random() % bounds.size()];
      if (random() % 8 == 0) bytes += "\r\n";
    }
    ExpectEncodeMatchesPlain(bytes);
  }
}

TEST_P(QuotedPrintableDifferential, EncoderMatchesOnLongTextsAndAroundTheLimit) {
  // Long texts with only one kind of line break.
  std::mt19937 random(8);
  ExpectEncodeMatchesPlain(RandomString(random, 300000, "abc .\r"));
  ExpectEncodeMatchesPlain(RandomString(random, 300000, "abcdefghijklmnopqrstuvwxyz .\n"));
  // Line breaks of every kind at and around 64 KiB bounds.
  for (const std::size_t at : {65534u, 65535u, 65536u, 65537u, 131071u}) {
    for (const std::string brk : {"\r\n", "\n\r", "\r\r", "\n", "\r\nx"}) {
      std::string bytes(at, 'q');
      for (std::size_t p = 50; p < at; p += 51) bytes[p] = '\n';
      ExpectEncodeMatchesPlain(bytes.substr(0, at) + brk);
      ExpectEncodeMatchesPlain(bytes.substr(0, at) + brk + "tail");
    }
  }
  // Paragraphs around the size limit.
  for (const std::size_t size : {24574u, 24575u, 24576u}) {
    ExpectEncodeMatchesPlain("x\r\n" + std::string(size, 'p') + "\r\ny");
    ExpectEncodeMatchesPlain(std::string(size - 1, 'p') + "\n");
    ExpectEncodeMatchesPlain(std::string(size, 'p'));
  }
}

TEST_P(QuotedPrintableDifferential, DecoderMatchesThePlainAlgorithm) {
  std::mt19937 random(31);
  const std::string pool = "ab =0123456789ABCDEFabcdefgz\x1A_.==";
  for (int i = 0; i < 5000; ++i) {
    Lines lines(random() % 8);
    for (std::string& line : lines) {
      line = RandomString(random, random() % 10 == 0 ? 300 : 80, pool);
      if (random() % 3 == 0) line += '=';
    }
    std::string expected;
    const bool fits = PlainDecode(lines, expected);
    ASSERT_TRUE(fits);
    ASSERT_EQ(Decode(lines), expected) << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace nx
