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

TEST(AnsiCodePageTest, RefusesCodePagesThatAreNotSingleByte) {
  for (const int number : {932, 65001, 99999})
    EXPECT_THROW(TAnsiCodePage{number}, std::invalid_argument) << number;
}

TEST(AnsiCodePageTest, CurrentIsWindows1252WithoutASetting) {
  // The test environment sets no AUTOMATION_CODEPAGE.
  EXPECT_EQ(TAnsiCodePage::Current().Number(), 1252);
}

}  // namespace
}  // namespace nx::platform
