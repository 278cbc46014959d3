// The Expert in Unicode mode (strings are UTF-8 text), and the default
// mode's numeric references above 255.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExpertTestFiles.h"
#include "expert/ConvAuto.h"

namespace nx {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

using StringMember = std::string (TExpert::*)(const std::string&);

struct TCase {
  const char* name;
  StringMember member;
  std::u8string_view in;
  std::u8string_view out;
};

TEST(ExpertUnicode, IsOffByDefaultAndSwitches) {
  TExpert expert;
  EXPECT_FALSE(expert.UnicodeText());
  expert.SetUnicodeText(true);
  EXPECT_TRUE(expert.UnicodeText());
}

TEST(ExpertUnicode, StringMembersWorkOnCharactersAndTheirUtf8Bytes) {
  const TCase cases[] = {
      {"HTMLEncode", &TExpert::HTMLEncode, u8"\u041F\u0440\u0438\u0432\u0435\u0442 & Caf\u00E9",
       u8"&#1055;&#1088;&#1080;&#1074;&#1077;&#1090; &amp; Caf&eacute;"},
      {"HTMLEncode beyond U+FFFF", &TExpert::HTMLEncode, u8"\U0001F600\u20AC", u8"&#128512;&euro;"},
      {"HTMLDecode", &TExpert::HTMLDecode, u8"&#321;&#x1F600;&Omega;&hellip;", u8"\u0141\U0001F600\u03A9\u2026"},
      {"URLEncode", &TExpert::URLEncode, u8"\u00E9 \u041F\U0001F600", u8"%C3%A9+%D0%9F%F0%9F%98%80"},
      {"URLDecode", &TExpert::URLDecode, u8"%C3%A9+%D0%9F%F0%9F%98%80", u8"\u00E9 \u041F\U0001F600"},
      {"Base64EncodeStr", &TExpert::Base64EncodeStr, u8"\u00E9\U0001F600", u8"w6nwn5iA"},
      {"Base64DecodeStr", &TExpert::Base64DecodeStr, u8"w6nwn5iA", u8"\u00E9\U0001F600"},
      {"UUEncodeStr", &TExpert::UUEncodeStr, u8"\u041F", u8"\"T)\\"},
      {"UUDecodeStr", &TExpert::UUDecodeStr, u8"\"T)\\", u8"\u041F"},
  };
  for (const TCase& c : cases) {
    TExpert expert;
    expert.SetUnicodeText(true);
    EXPECT_EQ((expert.*c.member)(Utf8(c.in)), Utf8(c.out)) << c.name;
    EXPECT_EQ(expert.Error(), "") << c.name;
  }
}

TEST(ExpertUnicode, DefaultModeNumbersAbove255AreTheCodePagesOrStay) {
  // The test environment's ANSI code page is windows-1252.
  TExpert expert;
  EXPECT_EQ(expert.HTMLDecode("&#8364; &#8482; &#321; &#65; &#233;"), "\x80 \x99 &#321; A \xE9");
  EXPECT_EQ(expert.HTMLDecode("&#128512;"), "&#128512;");
}

class ExpertUnicodeFiles : public test::TempDirTest {};

// A name with characters outside ASCII reaches the file system as its UTF-8
// spelling in both modes: from UTF-8 text, or from the ANSI code page's.
TEST_F(ExpertUnicodeFiles, NonAsciiNamesAreTheFileSystemsNamesInBothModes) {
  const std::string name = Utf8(u8"Caf\u00E9 \u00FC.txt");
  test::WriteBytes(dir_ / name, "plain bytes\r\n");
  for (const bool unicode : {true, false}) {
    SCOPED_TRACE(unicode);
    TExpert expert;
    expert.SetUnicodeText(unicode);
    // The same name as each mode's strings hold it.
    const std::string own = unicode ? name : std::string("Caf\xE9 \xFC.txt");
    const std::string encoded = unicode ? Utf8(u8"\u00E9\u65E5.b64") : std::string("\xE9\xE8.b64");
    expert.SetInputFileName(In(own));
    expert.SetOutputPath(dir_.string());
    expert.SetOutputFileName(encoded);
    ASSERT_TRUE(expert.Base64EncodeFile()) << expert.Error();
    const std::string written = unicode ? Utf8(u8"\u00E9\u65E5.b64") : Utf8(u8"\u00E9\u00E8.b64");
    ASSERT_TRUE(std::filesystem::exists(dir_ / written));
    EXPECT_NE(test::ReadFile(dir_ / written).find("filename=\"" + own + "\""), std::string::npos);

    expert.SetInputFileName(dir_.string() + "/" + encoded);
    expert.SetOutputFileName(unicode ? Utf8(u8"back \u041F.txt") : std::string("back \xD0.txt"));
    ASSERT_TRUE(expert.Base64DecodeFile()) << expert.Error();
    EXPECT_EQ(test::ReadFile(dir_ / (unicode ? Utf8(u8"back \u041F.txt") : Utf8(u8"back \u00D0.txt"))),
              "plain bytes\r\n");
  }
}

TEST_F(ExpertUnicodeFiles, AMissingNonAsciiFileIsNamedInTheScriptsOwnText) {
  TExpert expert;
  expert.SetUnicodeText(true);
  expert.SetInputFileName(In(Utf8(u8"\u041D\u0435\u0442.txt")));
  expert.SetOutputPath(dir_.string());
  expert.SetOutputFileName("out.uue");
  EXPECT_FALSE(expert.UUEncodeFile());
  EXPECT_EQ(expert.Error(), "Cannot open file " + In(Utf8(u8"\u041D\u0435\u0442.txt")));
}

}  // namespace
}  // namespace nx
