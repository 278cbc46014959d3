#include "codec/HeaderWords.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "../support/TestHelpers.h"
#include "TestSupport.h"

namespace nx {
namespace {

using test::MessageOf;

struct WordCase {
  const char* name;
  std::string value;
  std::string decoded;
};

class DecodeHeaderWordsCases : public testing::TestWithParam<WordCase> {};

TEST_P(DecodeHeaderWordsCases, ReplacesEncodedWords) {
  EXPECT_EQ(DecodeHeaderWords(GetParam().value), GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHeaderWordsCases,
    testing::Values(
        WordCase{"QWithEscapeAndUnderscores", "=?iso-8859-1?Q?Caf=E9_au_lait?=", "Caf\xE9 au lait"},
        WordCase{"B", "=?iso-8859-1?B?QUJD?=", "ABC"},
        WordCase{"LowerCaseLetters", "=?x?b?QUJD?= =?x?q?a_b?=", "ABCa b"},
        WordCase{"TextAroundIsKept", "Re: =?x?Q?a?= b", "Re: a b"},
        WordCase{"WhitespaceBetweenWordsIsDropped", "=?x?Q?a?= \t =?x?Q?b?=", "ab"},
        WordCase{"CrLfBetweenWordsIsDropped", "=?x?Q?a?=\r\n =?x?B?Yg==?=", "ab"},
        WordCase{"WhitespaceBeforePlainTextStays", "=?x?Q?a?=  plain", "a  plain"},
        WordCase{"AdjacentWords", "=?x?Q?a?==?x?Q?b?=", "ab"},
        WordCase{"NoClosingCutsTheValue", "Price =?x", "Price "},
        WordCase{"NoClosingAfterAWord", "=?x?Q?a?= and =?x?Q?b", "a and "},
        WordCase{"UnderscoreOutsideStays", "snake_case =?x?Q?a_b?=", "snake_case a b"},
        WordCase{"EscapedUnderscore", "=?x?Q?a=5Fb?=", "a_b"},
        // Upper-case ?Q? never closes, so a text starting with "=" is read whole.
        WordCase{"UpperCaseMarkerBeforeEquals", "=?x?Q?=41?=", "A"},
        // Lower-case ?q? followed by "=" closes right after the marker.
        WordCase{"LowerCaseMarkerBeforeEqualsCloses", "=?x?q?=41?=", "41?="},
        WordCase{"NoWords", "Plain subject", "Plain subject"}, WordCase{"Empty", "", ""},
        WordCase{"DecodedTextIsDecodedAgain", "=?x?Q?=3D=3Fx=3FQ=3Fb=3F=3D?=", "b"},
        WordCase{"QTextEndingWithCtrlZ", "=?x?Q?a=1A?=", "a\x1A"},
        WordCase{"QTextCutAtALineBreak", "=?x?Q?a=0Ab?= c", "a c"},
        WordCase{"BTextWithZeroByte", "=?x?B?AEE=?=", std::string("\0A", 2)},
        // An encoding that is neither B nor Q keeps its text.
        WordCase{"UnknownEncoding", "=?x?X?abc?= d", "abc d"},
        WordCase{"NoMarkerAtAll", "=?abc?= d", " d"},
        // The closing "?=" must follow the opening "=?".
        WordCase{"OpeningIsNoClosing", "a=?=b", "a"}),
    [](const auto& info) { return info.param.name; });

// The header lookup cuts the decoded text (decoding a cut value would lose its last words).
TEST(DecodeHeaderWords, NothingIsCut) {
  const std::string word = "=?x?Q?" + std::string(200, 'a') + "?=";
  const std::string decoded = DecodeHeaderWords(word + " tail " + std::string(100, 'b'));
  EXPECT_EQ(decoded, std::string(200, 'a') + " tail " + std::string(100, 'b'));
  const std::string plain(300, 'p');
  EXPECT_EQ(DecodeHeaderWords(plain), plain);
}

TEST(DecodeHeaderWords, InvalidBase64TextRaises) {
  EXPECT_EQ(MessageOf<EInOutError>([] { DecodeHeaderWords("Subject =?x?B?QU JD?= end"); }), "Invalid Character");
  EXPECT_EQ(MessageOf<EInOutError>([] { DecodeHeaderWords("=?x?B?QUJD!?="); }), "Invalid Character");
}

TEST(DecodeQuotedPrintableWord, GivesTheFirstDecodedLine) {
  const struct {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"Caf=E9", "Caf\xE9"}, {"", ""}, {"a=0D=0Ab", "a"}, {"=0Ab", ""}, {"soft=", "soft"},
      {"a=3D", "a="},        {std::string(300, 'z'), std::string(255, 'z')},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeQuotedPrintableWord(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace nx
