// The charset layer: labels, decoding and encoding, the same on every
// platform (this suite runs on Linux and under Wine).
#include "platform/Charset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/Utf8Check.h"
#include "platform/Utf8Sequence.h"

namespace nx::platform {
namespace {

using namespace std::literals;

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct TLabelCase {
  std::string_view label;
  std::string_view name;  // empty: unknown
  int codePage;
};

constexpr TLabelCase LabelCases[] = {
    {"utf-8", "UTF-8", 65001},          {"UTF8", "UTF-8", 65001},
    {" \tISO-8859-1\r\n", "windows-1252", 1252}, {"us-ascii", "windows-1252", 1252},
    {"latin1", "windows-1252", 1252},  {"iso-8859-15", "ISO-8859-15", 28605},
    {"gb2312", "GBK", 936},            {"GBK", "GBK", 936},
    {"shift_jis", "Shift_JIS", 932},   {"x-sjis", "Shift_JIS", 932},
    {"windows-31j", "Shift_JIS", 932}, {"ks_c_5601-1987", "EUC-KR", 949},
    {"euc-kr", "EUC-KR", 949},         {"big5", "Big5", 950},
    {"koi8-r", "KOI8-R", 20866},       {"iso-2022-jp", "ISO-2022-JP", 50220},
    {"euc-jp", "EUC-JP", 20932},       {"iso-8859-9", "windows-1254", 1254},
    {"iso-8859-11", "windows-874", 874}, {"iso-2022-kr", "replacement", 0},
    {"utf-16", "UTF-16LE", 1200},      {"x-user-defined", "x-user-defined", 0},
    {"utf-7", "", 0},                  {"", "", 0},
    {"klingon", "", 0},                {"utf-8x", "", 0},
};

TEST(CharsetTest, LabelsResolveAsTheWhatwgTableSays) {
  for (const auto& [label, name, codePage] : LabelCases) {
    SCOPED_TRACE(label);
    const auto charset = TCharset::Find(label);
    if (name.empty()) {
      EXPECT_FALSE(charset);
      continue;
    }
    ASSERT_TRUE(charset);
    EXPECT_EQ(charset->Name(), name);
    EXPECT_EQ(charset->CodePage(), codePage);
  }
  EXPECT_EQ(TCharset::Find("latin1"), TCharset::Windows1252());
  EXPECT_EQ(TCharset::Find("unicode-1-1-utf-8"), TCharset::Utf8());
}

struct TDecodeCase {
  std::string_view label;
  std::string_view bytes;
  std::u8string_view text;
};

const TDecodeCase DecodeCases[] = {
    {"windows-1252", "Caf\xE9 \x80 \x93x\x94", u8"Café € “x”"},
    // The five bytes windows-1252 leaves undefined stand for C1 controls.
    {"windows-1252", "\x81\x8D\x8F\x90\x9D", u8"\u0081\u008D\u008F\u0090\u009D"},
    {"us-ascii", "\xE9", u8"é"},
    {"iso-8859-15", "\xA4", u8"€"},
    {"iso-8859-2", "\xA3\xF3" "d\xBC", u8"Łódź"},
    {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", u8"Привет"},
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", u8"Привет"},
    {"iso-8859-7", "\xE1\xE2\xE3", u8"αβγ"},
    // A converter that holds a character back for a combining mark gives it at the end.
    {"windows-1258", "Vi\xEAt \xD4", u8"Vi\u00EAt \u00D4"},
    {"shift_jis", "\x93\xFA\x96\x7B\x8C\xEA", u8"日本語"},
    {"shift_jis", "\x93 x", u8"\uFFFD x"},   // a lead byte without its trail byte
    {"shift_jis", "ab\x93", u8"ab\uFFFD"},   // cut short at the end
    {"euc-jp", "\xC6\xFC\xCB\xDC", u8"日本"},
    {"gb2312", "\xC4\xE3\xBA\xC3", u8"你好"},
    {"big5", "\xA4\xA4\xA4\xE5", u8"中文"},
    {"ks_c_5601-1987", "\xC7\xD1\xB1\xDB", u8"한글"},
    {"iso-2022-jp", "\x1B$BF|K\\\x1B(B abc", u8"日本 abc"},
    {"iso-2022-jp", "a\x1B$@F|\x1B(Bb", u8"a日b"},
    {"iso-2022-jp", "\x1B(J\\~\x1B(B\\~", u8"¥‾\\~"},
    {"iso-2022-jp", "\x1B(I1\x1B(B", u8"ｱ"},
    {"iso-2022-jp", "\x1B$BF|\r\nK\\", u8"日\r\n本"},  // a line end inside JIS X 0208
    {"iso-2022-jp", "\x1B$BF\x1B(Bx", u8"\uFFFDx"},   // half a pair
    {"iso-2022-jp", "\x1B(Zx\x80", u8"\uFFFD(Zx\uFFFD"},
    {"iso-2022-jp", "\x1B$B\x22\x2F\x46|\x1B(B", u8"\uFFFD日"},  // a pair without a character
    {"utf-8", "\xF0\x9F\x98\x80 \xE2\x82\xAC", u8"😀 €"},
    {"utf-8", "a\xFF" "b\xE2\x82", u8"a\uFFFDb\uFFFD"},
    {"utf-8", "\xC0\x80\xED\xA0\x80", u8"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"utf-16le", "A\0\x3D\xD8\x00\xDE"sv, u8"A😀"},
    {"utf-16be", "\0A\xD8"sv, u8"A\uFFFD"},
    {"x-user-defined", "a\x80\xFF", u8"a\uF780\uF7FF"},
    {"iso-2022-kr", "\x1B$)Cabc", u8"\uFFFD"},
    {"iso-2022-kr", "", u8""},
};

TEST(CharsetTest, DecodesBytesToUtf8WithReplacementForInvalidOnes) {
  for (const auto& [label, bytes, text] : DecodeCases) {
    SCOPED_TRACE(std::string(label) + ": " + std::string(bytes));
    EXPECT_EQ(TCharset::Find(label)->Decode(bytes), Utf8(text));
  }
}

struct TEncodeCase {
  std::string_view label;
  std::u8string_view text;
  std::string_view bytes;  // when representable
  char32_t unrepresentable;  // otherwise
};

const TEncodeCase EncodeCases[] = {
    {"windows-1252", u8"Café €\u0081", "Caf\xE9 \x80\x81", 0},
    {"windows-1252", u8"Cafe\u0100", "", 0x100},
    {"windows-1252", u8"\u0080", "", 0x80},  // a C1 control the code page has a character for
    {"koi8-r", u8"Привет", "\xF0\xD2\xC9\xD7\xC5\xD4", 0},
    {"koi8-r", u8"При日", "", 0x65E5},
    {"iso-8859-1", u8"Ž", "\x8E", 0},
    {"shift_jis", u8"日本語", "\x93\xFA\x96\x7B\x8C\xEA", 0},
    {"shift_jis", u8"a😀", "", 0x1F600},
    {"gbk", u8"你好", "\xC4\xE3\xBA\xC3", 0},
    {"euc-kr", u8"한글", "\xC7\xD1\xB1\xDB", 0},
    {"big5", u8"中文", "\xA4\xA4\xA4\xE5", 0},
    {"iso-2022-jp", u8"日本 abc", "\x1B$BF|K\\\x1B(B abc", 0},
    {"iso-2022-jp", u8"件名\r\n本文", "\x1B$B7oL>\x1B(B\r\n\x1B$BK\\J8\x1B(B", 0},
    {"iso-2022-jp", u8"¥1", "\x1B(J\\\x1B(B" "1", 0},
    {"iso-2022-jp", u8"日Ж", "\x1B$BF|'(\x1B(B", 0},
    {"iso-2022-jp", u8"日ｱ", "", 0xFF71},  // half-width katakana: EUC-JP has it, JIS X 0208 not
    {"iso-2022-jp", u8"\x1B", "", 0x1B},
    {"iso-2022-jp", u8"日😀", "", 0x1F600},
    {"utf-8", u8"😀", "\xF0\x9F\x98\x80", 0},
    {"utf-16be", u8"A😀", "\0A\xD8\x3D\xDE\x00"sv, 0},
    {"x-user-defined", u8"a\uF780", "a\x80", 0},
    {"x-user-defined", u8"é", "", 0xE9},
    {"iso-2022-kr", u8"a", "", 'a'},
};

TEST(CharsetTest, EncodesExactlyOrNamesTheCharacterItCannot) {
  for (const auto& [label, text, bytes, unrepresentable] : EncodeCases) {
    SCOPED_TRACE(std::string(label) + ": " + Utf8(text));
    char32_t failed = 0;
    const auto encoded = TCharset::Find(label)->Encode(Utf8(text), &failed);
    if (unrepresentable == 0) {
      ASSERT_TRUE(encoded);
      EXPECT_EQ(*encoded, bytes);
    } else {
      EXPECT_FALSE(encoded);
      EXPECT_EQ(failed, unrepresentable);
    }
  }
  char32_t failed = 0;
  EXPECT_FALSE(TCharset::Utf8().Encode("a\xFF", &failed));
  EXPECT_EQ(failed, 0xFFFDu);
  EXPECT_FALSE(TCharset::Windows1252().Encode("\xE9"));  // Latin-1 bytes are not UTF-8 text
}

TEST(CharsetTest, SingleByteEncodingsRoundTripEveryCharacterTheyHave) {
  for (const char* label : {"windows-1252", "windows-1251", "koi8-r", "iso-8859-2", "iso-8859-15", "ibm866"}) {
    const TCharset charset = *TCharset::Find(label);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      const std::string text = charset.Decode(one);
      if (text == "\xEF\xBF\xBD") continue;  // undefined in this encoding
      EXPECT_EQ(charset.Encode(text), one) << label << " " << byte;
    }
  }
}

TEST(CharsetTest, MultiByteEncodingsRoundTripText) {
  const std::string text = Utf8(u8"日本語のテキスト、漢字とかな。ＡＢＣ abc");
  for (const char* label : {"shift_jis", "euc-jp", "iso-2022-jp", "utf-8", "utf-16le", "gb18030"}) {
    const TCharset charset = *TCharset::Find(label);
    const auto bytes = charset.Encode(text);
    ASSERT_TRUE(bytes) << label;
    EXPECT_EQ(charset.Decode(*bytes), text) << label;
  }
}

TEST(CharsetTest, UndeclaredTextIsUtf8WhenValidElseWindows1252) {
  EXPECT_EQ(DecodeUndeclared("Gr\xC3\xBC\xC3\x9F" "e"), Utf8(u8"Grüße"));
  EXPECT_EQ(DecodeUndeclared("Caf\xE9 \x80"), Utf8(u8"Café €"));
  EXPECT_EQ(DecodeUndeclared("plain"), "plain");
}

TEST(CharsetTest, ValidUtf8IsWellFormedUtf8Only) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true}, {"ascii only, long enough for a word", true}, {"\xC3\xA9", true},
      {"\xF4\x8F\xBF\xBF", true}, {"\xEF\xBB\xBF", true},
      {"\xC0\xAF", false},           // overlong
      {"\xE0\x80\xAF", false},       // overlong
      {"\xED\xA0\x80", false},       // a surrogate
      {"\xF4\x90\x80\x80", false},   // past U+10FFFF
      {"\xE2\x82", false},           // cut short
      {"abcdefgh\x80", false},       // a stray continuation byte after a fast ASCII stretch
      {"\xFE", false},
  };
  for (const bool scalar : {false, true}) {
    utf8::UseScalarOnly(scalar);
    for (const auto& [bytes, valid] : cases) {
      EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes << (scalar ? " scalar" : " vector");
      // At every offset of the vector check's blocks, and across their borders.
      for (std::size_t before = 1; before < 40; before += 3)
        EXPECT_EQ(IsValidUtf8(std::string(before, 'a') + std::string(bytes) + std::string(before % 17, 'b')), valid)
            << bytes << " after " << before;
    }
  }
  utf8::UseScalarOnly(false);
}

// Random mixtures of valid characters, stray bytes and cut sequences: the
// vector check answers as the one that reads a sequence at a time.
TEST(CharsetTest, VectorAndScalarUtf8ChecksAgree) {
  static const std::string pieces[] = {
      "a", "abcdefghijklmnop", "\xC3\xA9", "\xD0\x9F", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF",
      "\xF4\x8F\xBF\xBF", "\x80", "\xBF", "\xC0", "\xC1\x81", "\xE0\x9F\x80", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
      "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xC3",
  };
  std::mt19937 random(2027);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 60);
  std::uniform_int_distribution<int> percent(0, 99);
  if (!utf8::VectorInUse()) GTEST_SKIP() << "no vector check on this CPU";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) {
      const std::size_t p = pick(random);
      // Mostly valid pieces, so that long valid stretches occur too.
      text += p >= 8 && percent(random) < 85 ? pieces[p % 8] : pieces[p];
    }
    utf8::UseScalarOnly(true);
    const bool scalar = IsValidUtf8(text);
    utf8::UseScalarOnly(false);
    ASSERT_EQ(IsValidUtf8(text), scalar) << text;
  }
}

// Utf8ToUtf16 one sequence at a time, as each character's own reading gives it.
std::u16string Utf16BySequence(std::string_view text) {
  std::u16string wide;
  for (std::size_t at = 0; at < text.size();) {
    const utf8::TSequence sequence = utf8::Next(text, at);
    at += sequence.length;
    if (sequence.character < 0x10000) {
      wide.push_back(static_cast<char16_t>(sequence.character));
    } else {
      wide.push_back(static_cast<char16_t>(0xD800 + ((sequence.character - 0x10000) >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + ((sequence.character - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

// Each case after every count of ASCII bytes up to 40 and before a tail of
// two-byte characters, so that it meets every edge of the 16-byte windows;
// with the vector step and without.
TEST(CharsetTest, Utf8ToUtf16AgreesWithOneSequenceAtATime) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"\xC3\xA9", u"\u00E9"}, {"\xDF\xBF", u"\u07FF"}, {"\xE0\xA0\x80", u"\u0800"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"}, {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"}, {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"}, {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},              // overlong, two bytes
      {"\xC1\xBF", u"\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},       // overlong, three bytes
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // a surrogate
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xE2\x82z", u"\uFFFDz"},                  // cut short
      {"\xC3z", u"\uFFFDz"}, {"\xC3\xC3\xA9", u"\uFFFD\u00E9"},
      {"\x80\xBF", u"\uFFFD\uFFFD"},               // stray continuation bytes
      {"\xE6\x97\xA5\xA5", u"\u65E5\uFFFD"}, {"\xF5\xFF", u"\uFFFD\uFFFD"},
  };
  const std::string tail = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80";
  for (const bool scalar : {false, true}) {
    utf8::UseScalarOnly(scalar);
    for (const auto& [bytes, wide] : cases) {
      EXPECT_EQ(Utf8ToUtf16(bytes), wide) << bytes;
      for (std::size_t before = 0; before <= 40; ++before) {
        const std::string text = std::string(before, 'a') + std::string(bytes) + tail;
        EXPECT_EQ(Utf8ToUtf16(text), std::u16string(before, u'a') + std::u16string(wide) + Utf8ToUtf16(tail))
            << bytes << " after " << before << (scalar ? " scalar" : " vector");
        EXPECT_EQ(Utf8ToUtf16(text.substr(0, before + bytes.size())), std::u16string(before, u'a') + std::u16string(wide))
            << bytes << " ending after " << before;
      }
    }
  }
  utf8::UseScalarOnly(false);
}

// Random mixtures of characters of every length and invalid pieces, cut at
// random: both ways give what one sequence at a time gives.
TEST(CharsetTest, Utf8ToUtf16OfRandomMixturesAgrees) {
  static const std::string pieces[] = {
      "a", "abcdefghijklmnop", "\xC3\xA9", "\xD0\x9F", "\xE6\x97\xA5", "\xE0\xA4\x85", "\xED\x9F\xBF",
      "\xEF\xBF\xBF", "\xF0\x9F\x98\x80", "\x80", "\xC0\x80", "\xE0\x9F\x80", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xFF", "\xE2\x82", "\xC3",
  };
  std::mt19937 random(2027);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 80);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) {
      const std::size_t p = pick(random);
      // Mostly valid pieces, so that the vector step takes long stretches.
      text += p >= 9 && percent(random) < 90 ? pieces[p % 9] : pieces[p];
    }
    const std::u16string expected = Utf16BySequence(text);
    utf8::UseScalarOnly(true);
    ASSERT_EQ(Utf8ToUtf16(text), expected) << text << " scalar";
    utf8::UseScalarOnly(false);
    ASSERT_EQ(Utf8ToUtf16(text), expected) << text << " vector";
  }
}

TEST(CharsetTest, Utf16AndUtf8ConvertWithSurrogatePairsKept) {
  EXPECT_EQ(Utf8ToUtf16(Utf8(u8"Aé€😀𝄞")), u"Aé€😀𝄞");
  EXPECT_EQ(Utf16ToUtf8(u"Aé€😀𝄞"), Utf8(u8"Aé€😀𝄞"));
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b\xF0\x9F"), u"a\uFFFDb\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD800" "b\xDC00")), Utf8(u8"a\uFFFDb\uFFFD"));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD83D')), Utf8(u8"\uFFFD"));
}

}  // namespace
}  // namespace nx::platform
