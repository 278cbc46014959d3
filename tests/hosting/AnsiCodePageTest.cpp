#include "platform/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nx::platform {
namespace {

struct TMapping {
  unsigned char byte;
  char16_t unit;
};

// Windows-1252's own characters in 0x80-0x9F, and the five bytes it leaves
// undefined, which stand for the C1 control of the same number.
constexpr TMapping Windows1252[] = {
    {0x80, u'€'}, {0x8A, u'Š'}, {0x8C, u'Œ'}, {0x9C, u'œ'}, {0x9F, u'Ÿ'}, {0x85, u'…'},
    {0x99, u'™'}, {0xE9, u'é'}, {0xFF, u'ÿ'}, {0x41, u'A'}, {0x00, u'\0'},
    {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'},
};

TEST(AnsiCodePageTest, Windows1252MapsEachWayIncludingUndefinedBytes) {
  const TAnsiCodePage codePage(1252);
  for (const auto& [byte, unit] : Windows1252) {
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_EQ(codePage.ToUtf16(std::string(1, static_cast<char>(byte))), std::u16string(1, unit));
    EXPECT_EQ(codePage.FromUtf16(std::u16string(1, unit)), std::string(1, static_cast<char>(byte)));
  }
}

TEST(AnsiCodePageTest, EveryByteSurvivesARoundTrip) {
  for (const int number : {1252, 28591, 1251, 28605}) {
    const TAnsiCodePage codePage(number);
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    EXPECT_EQ(codePage.FromUtf16(codePage.ToUtf16(all)), all) << number;
  }
}

TEST(AnsiCodePageTest, CharactersWithoutEquivalentBecomeQuestionMarks) {
  const TAnsiCodePage codePage(1252);
  EXPECT_EQ(codePage.FromUtf16(u"Caf\u00E9 \u65E5\u672C \u0100"), "Caf\xE9 ?? ?");
  // A character outside the basic plane is one "?", not two.
  EXPECT_EQ(codePage.FromUtf16(u"a\U0001F600b"), "a?b");
  EXPECT_EQ(codePage.FromUtf16(u"\xD800x"), "?x");  // a lone surrogate
}

TEST(AnsiCodePageTest, OtherCodePagesFollowTheirOwnTables) {
  EXPECT_EQ(TAnsiCodePage(28591).ToUtf16("\x80\xA4"), u"\u0080\u00A4");
  EXPECT_EQ(TAnsiCodePage(28605).ToUtf16("\xA4"), u"€");
  EXPECT_EQ(TAnsiCodePage(1251).FromUtf16(u"Ж€"), "\xC6\x88");
  EXPECT_EQ(TAnsiCodePage(28591).FromUtf16(u"€"), "?");
}

TEST(AnsiCodePageTest, RefusesCodePagesTheSystemDoesNotKnow) {
  for (const int number : {99999, 0, -1})
    EXPECT_THROW(TAnsiCodePage{number}, std::invalid_argument) << number;
}

// The multi-byte ANSI code pages of East Asian systems.
TEST(AnsiCodePageTest, MultiByteCodePagesConvertWholeCharacters) {
  struct TCase {
    int number;
    std::string bytes;
    std::u16string text;
  };
  const TCase cases[] = {
      {932, "\x93\xFA\x96\x7B abc", u"\u65E5\u672C abc"},
      {936, "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
      {949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00"},
      {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
      {65001, "\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\U0001F600"},
  };
  for (const auto& c : cases) {
    const TAnsiCodePage codePage(c.number);
    EXPECT_EQ(codePage.ToUtf16(c.bytes), c.text) << c.number;
    EXPECT_EQ(codePage.FromUtf16(c.text), c.bytes) << c.number;
  }
  EXPECT_EQ(TAnsiCodePage(932).FromUtf16(u"\u65E5\u0416\u00E9x"), "\x93\xFA\x84\x47?x");
  EXPECT_EQ(TAnsiCodePage(932).ToUtf16("a\x93"), u"a\uFFFD");  // a lead byte cut short
}

TEST(AnsiCodePageTest, ByteOfIsTheOneByteThatReadsBackAsTheCharacter) {
  const TAnsiCodePage windows1252(1252), japanese(932);
  EXPECT_EQ(windows1252.ByteOf(U'\u20AC'), '\x80');
  EXPECT_EQ(windows1252.ByteOf(U'\u00E9'), '\xE9');
  EXPECT_EQ(windows1252.ByteOf(U'\u0081'), '\x81');
  EXPECT_EQ(windows1252.ByteOf(U'\u0141'), std::nullopt);
  EXPECT_EQ(windows1252.ByteOf(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(japanese.ByteOf(U'A'), 'A');
  EXPECT_EQ(japanese.ByteOf(U'\uFF71'), '\xB1');  // half-width katakana take one byte
  EXPECT_EQ(japanese.ByteOf(U'\u65E5'), std::nullopt);
}

TEST(AnsiCodePageTest, CurrentIsWindows1252WithoutASetting) {
  // The test environment sets no AUTOMATION_CODEPAGE.
  EXPECT_EQ(TAnsiCodePage::Current().Number(), 1252);
}

}  // namespace
}  // namespace nx::platform
