#include "codec/HeaderWords.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "../support/TestHelpers.h"
#include "TestSupport.h"

namespace nx {
namespace {

using test::MessageOf;

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits or underscores.
struct WordCase {
  const char* name;
  std::string value;
  std::string decoded;
};

class DecodeHeaderWordsCases : public testing::TestWithParam<WordCase> {};

TEST_P(DecodeHeaderWordsCases, ReplacesEncodedWords) {
  EXPECT_EQ(DecodeHeaderWords(GetParam().value), GetParam().decoded);
}

// Replaced text is scanned again: the Q text "=3D=3Fx=3FQ=3Fb=3F=3D" decodes to "=?x?Q?b?=", which
// is a word itself and ends as "b".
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
  // A single bad character, here a space, fails the whole call; the caller gets no partly decoded
  // subject.
  EXPECT_EQ(MessageOf<EInOutError>([] { DecodeHeaderWords("Subject =?x?B?QU JD?= end"); }), "Invalid Character");
  EXPECT_EQ(MessageOf<EInOutError>([] { DecodeHeaderWords("=?x?B?QUJD!?="); }), "Invalid Character");
}

// Header text as UTF-8: each run of words decoded from its own charset.
struct TextCase {
  const char* name;
  std::string value;
  std::string text;
};

class DecodeHeaderTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(DecodeHeaderTextCases, DecodesEachRunFromItsCharset) {
  EXPECT_EQ(DecodeHeaderText(GetParam().value, TTextForm::Utf8), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeHeaderTextCases,
    testing::Values(
        TextCase{"Latin1Q", "=?iso-8859-1?Q?Caf=E9_au_lait?=", "Caf\u00e9 au lait"},
        TextCase{"Utf8B", "=?UTF-8?B?0J/RgNC40LLQtdGC?=", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        TextCase{"Koi8r", "=?koi8-r?B?8NLJ18XU?=", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        TextCase{"Windows1251Q", "=?windows-1251?Q?=CF=F0=E8=E2=E5=F2?=", "\u041f\u0440\u0438\u0432\u0435\u0442"},
        TextCase{"Iso2022Jp", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "\u65e5\u672c\u8a9e"},
        TextCase{"ShiftJis", "=?shift_jis?B?k/qWe4zq?=", "\u65e5\u672c\u8a9e"},
        TextCase{"Gb2312", "=?gb2312?B?1tDOxA==?=", "\u4e2d\u6587"},
        TextCase{"Big5", "=?big5?B?pKSk5Q==?=", "\u4e2d\u6587"},
        TextCase{"EucKr", "=?euc-kr?B?x9Gx27ChpLc=?=", "\ud55c\uae00\uac00\u3147"},
        TextCase{"Iso885915Euro", "=?iso-8859-15?Q?=A4?=", "\u20ac"},
        // A character whose bytes are split across two words survives.
        TextCase{"CharacterSplitAcrossWords", "=?utf-8?Q?=D0?= =?utf-8?Q?=9F?=", "\u041f"},
        TextCase{"SplitCharacterB", "=?utf-8?B?5pel?=\r\n =?utf-8?B?5pys6Kqe?=", "\u65e5\u672c\u8a9e"},
        TextCase{"TwoCharsetsSideBySide", "=?koi8-r?B?8A==?= =?iso-8859-1?Q?=E9?=", "\u041f\u00e9"},
        TextCase{"TextBetweenWordsStays", "=?utf-8?Q?=C3=A9?= et =?utf-8?Q?=C3=A8?=", "\u00e9 et \u00e8"},
        TextCase{"LanguageSuffix", "=?utf-8*fr?Q?=C3=A9t=C3=A9?=", "\u00e9t\u00e9"},
        TextCase{"RawUtf8", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\u00fc\u00dfe"},
        TextCase{"RawLatin1IsWindows1252", "Caf\xE9 \x80", "Caf\u00e9 \u20ac"},
        TextCase{"UnknownCharsetUtf8Bytes", "=?x-unknown?Q?Caf=C3=A9?=", "Caf\u00e9"},
        TextCase{"UnknownCharsetLatinBytes", "=?x-unknown?Q?Caf=E9?=", "Caf\u00e9"},
        TextCase{"InvalidBytesBecomeReplacement", "=?utf-8?Q?a=FFb?=", "a\ufffdb"},
        TextCase{"UnclosedWordIsText", "Price =?x", "Price =?x"},
        TextCase{"MalformedWordIsText", "=?utf-8?X?abc?= d", "=?utf-8?X?abc?= d"},
        TextCase{"LatinLabelOnUtf8BytesReadsAsLabelled", "=?iso-8859-1?Q?=C3=A9?=", "\u00c3\u00a9"}),
    [](const auto& info) { return info.param.name; });

TEST(DecodeHeaderText, BytesFormIsDecodeHeaderWords) {
  for (const std::string value : {"=?koi8-r?B?8NLJ18XU?=", "Caf\xE9", "=?x?Q?a?= =?x?Q?b?="}) {
    EXPECT_EQ(DecodeHeaderText(value, TTextForm::AnsiCodePage), DecodeHeaderWords(value)) << value;
  }
}

TEST(DecodeQuotedPrintableWord, GivesTheFirstDecodedLine) {
  const struct {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"Caf=E9", "Caf\xE9"}, {"", ""}, {"a=0D=0Ab", "a"}, {"=0Ab", ""}, {"soft=", "soft"},
      {"a=3D", "a="},        {std::string(300, 'z'), std::string(255, 'z')},
  };
  // Decoding stops at the first line break, even one written as an escape: "=0Ab" begins with a
  // line feed and gives an empty text. A bare "=" at the end is dropped, an escaped one is kept,
  // and 300 characters are cut to 255.
  for (const auto& c : cases) EXPECT_EQ(DecodeQuotedPrintableWord(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace nx
