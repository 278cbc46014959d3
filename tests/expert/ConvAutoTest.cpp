/*
 * Checks the parts of TExpert that need no files: stored settings, string conversions, MIME
 * lookups and the Error text. The conversions and lookups run from tables of member pointers, with
 * a new object for each row, because Error outlives the call that set it. One test keeps a single
 * object over several calls to pin down that lifetime.
 */
#include "expert/ConvAuto.h"

#include <gtest/gtest.h>

#include <string>

namespace nx {
namespace {

TEST(Expert, NewObjectHasEmptySettingsAndVersion) {
  const TExpert expert;
  EXPECT_EQ(expert.InputFileName(), "");
  EXPECT_EQ(expert.OutputFileName(), "");
  EXPECT_EQ(expert.OutputPath(), "");
  EXPECT_EQ(expert.Error(), "");
  EXPECT_EQ(expert.Version(), "1.5");
}

TEST(Expert, FileNamesAreStoredUnchanged) {
  TExpert expert;
  expert.SetInputFileName("  /data/in put.txt ");
  expert.SetOutputFileName("c:\\out\\x.b64");
  EXPECT_EQ(expert.InputFileName(), "  /data/in put.txt ");
  EXPECT_EQ(expert.OutputFileName(), "c:\\out\\x.b64");
}

// The file members put the output name directly behind this text, so the delimiter has to be there
// exactly once. An empty path stays empty, since turning it into "/" would move relative names to
// the root directory.
TEST(Expert, OutputPathKeepsOneTrailingDelimiter) {
  struct Case {
    std::string set;
    std::string read;
  } const cases[] = {
      {"/srv/out", "/srv/out/"},
      {"/srv/out/", "/srv/out/"},
      {"", ""},
      {"/", "/"},
      {"relative", "relative/"},
      // A backslash is an ordinary name character here, not a delimiter.
      {"c:\\out\\", "c:\\out\\/"},
  };
  for (const Case& c : cases) {
    TExpert expert;
    expert.SetOutputPath(c.set);
    EXPECT_EQ(expert.OutputPath(), c.read) << c.set;
  }
}

using StringMember = std::string (TExpert::*)(const std::string&);

// The meaning of out depends on the test: the returned text where the conversion succeeds, the
// expected Error text where it fails.
struct StringCase {
  const char* name;
  StringMember member;
  std::string in;
  std::string out;
};

// Some rows fix less obvious rules. "&#65" is decoded without its semicolon, "&amp;amp;" loses one
// level only, and entity names are case-sensitive. "%%" stands for one percent sign. An incomplete
// base64 group is dropped without an error. "Cat" fills four characters, "0V%T", and still gets a
// closing accent, while a full line of 45 bytes gets none.
TEST(Expert, StringMembersConvert) {
  const StringCase cases[] = {
      {"HTMLEncode", &TExpert::HTMLEncode, "a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
      {"HTMLEncode high bytes", &TExpert::HTMLEncode, "\xe9\xa0\n", "&eacute;&#160; "},
      {"HTMLDecode", &TExpert::HTMLDecode, "&lt;b&gt; &#65 &amp;amp; &AMP;", "<b> A &amp; &AMP;"},
      {"URLEncode", &TExpert::URLEncode, "a b&c=d~\xe9@$", "a+b%26c%3Dd%7E%E9@$"},
      {"URLDecode", &TExpert::URLDecode, "a+b%26c%%%e9", "a b&c%\xe9"},
      {"Base64EncodeStr", &TExpert::Base64EncodeStr, "abc", "YWJj"},
      {"Base64EncodeStr zero byte", &TExpert::Base64EncodeStr, std::string("\0\xff", 2), "AP8="},
      {"Base64DecodeStr", &TExpert::Base64DecodeStr, "YWJj", "abc"},
      {"Base64DecodeStr skips strangers", &TExpert::Base64DecodeStr, "Y W\r\nJ*j!", "abc"},
      {"Base64DecodeStr keeps zero bytes", &TExpert::Base64DecodeStr, "AP8=", std::string("\0\xff", 2)},
      {"Base64DecodeStr incomplete group", &TExpert::Base64DecodeStr, "QUJ", ""},
      {"UUEncodeStr", &TExpert::UUEncodeStr, "Cat", "#0V%T`"},
      {"UUEncodeStr empty", &TExpert::UUEncodeStr, "", "``"},
      {"UUEncodeStr 45 bytes", &TExpert::UUEncodeStr, std::string(45, '\0'), "M" + std::string(60, '`')},
      {"UUDecodeStr", &TExpert::UUDecodeStr, "#0V%T`", "Cat"},
      {"UUDecodeStr space reads as zero", &TExpert::UUDecodeStr, "!  ", std::string(1, '\0')},
      {"UUDecodeStr zero length", &TExpert::UUDecodeStr, "`", ""},
  };
  for (const StringCase& c : cases) {
    TExpert expert;
    EXPECT_EQ((expert.*c.member)(c.in), c.out) << c.name;
    EXPECT_EQ(expert.Error(), "") << c.name;
  }
}

// A failure gives back nothing of what was already converted: "ok%zz" returns an empty text, not
// "ok". The number in the URLDecode message carries a '$', the prefix for hexadecimal.
TEST(Expert, StringMemberFailuresReturnEmptyAndSetError) {
  const StringCase cases[] = {
      {"UUDecodeStr lower-case letter", &TExpert::UUDecodeStr, "#0v%T`", "Invalid Character"},
      {"UUDecodeStr empty", &TExpert::UUDecodeStr, "", "An empty text is not a uuencoded line"},
      {"UUEncodeStr 46 bytes", &TExpert::UUEncodeStr, std::string(46, 'x'), "Too many bytes for a uuencoded line"},
      {"URLDecode not hexadecimal", &TExpert::URLDecode, "ok%zz", "'$zz' is not a valid integer value"},
  };
  for (const StringCase& c : cases) {
    TExpert expert;
    EXPECT_EQ((expert.*c.member)(c.in), "") << c.name;
    EXPECT_EQ(expert.Error(), c.out) << c.name;
  }
}

TEST(Expert, UUDecodeStrReadsOnlyTheFirst255Characters) {
  TExpert expert;
  // A lower-case letter as the 256th character is never looked at.
  const std::string line = "!00" + std::string(252, '`') + "a";
  // '!' announces one byte. The two '0' characters each stand for 48 - 32 = 16, so the bits 010000
  // 010000 start with 01000001, which is 'A'. The three characters and 252 accents make 255, which
  // puts the letter just past the limit.
  EXPECT_EQ(expert.UUDecodeStr(line), "A");
  EXPECT_EQ(expert.Error(), "");
  // Now the letter is the 255th character. It lies far behind the one announced byte and still
  // fails the line, so the check covers all characters that are read, not just those that carry
  // data.
  EXPECT_EQ(expert.UUDecodeStr(line.substr(0, 254) + "a"), "");
  EXPECT_EQ(expert.Error(), "Invalid Character");
}

TEST(Expert, ErrorIsKeptAcrossSuccessesAndReplacedByTheNextFailure) {
  TExpert expert;
  EXPECT_EQ(expert.UUDecodeStr("#0v%T`"), "");
  EXPECT_EQ(expert.Error(), "Invalid Character");
  EXPECT_EQ(expert.UUDecodeStr("#0V%T`"), "Cat");
  EXPECT_EQ(expert.Base64EncodeStr("abc"), "YWJj");
  EXPECT_EQ(expert.HTMLDecode("&lt;"), "<");
  // An empty Error is no test for the last call: three successes have passed and the old text is
  // still there. Callers need the result of the call itself.
  EXPECT_EQ(expert.Error(), "Invalid Character");
  EXPECT_EQ(expert.URLDecode("%g1"), "");
  EXPECT_EQ(expert.Error(), "'$g1' is not a valid integer value");
}

// The extension is matched in any letter case and taken after the last dot of the file name, so
// "archive.tar.gz" counts as gz and the dot in "my.dir" does not count. A type known without a
// description leaves the leading space in " (image/ief)", while an extension that is not found
// gives "File attachment".
TEST(Expert, MimeLookups) {
  using Lookup = std::string (TExpert::*)(const std::string&) const;
  struct Case {
    Lookup member;
    std::string in;
    std::string out;
  } const cases[] = {
      {&TExpert::GetMIMEType, "report.PDF", "Portable Document Format (application/pdf)"},
      {&TExpert::GetMIMEType, "C:\\docs\\index.htm", "Hypertext Markup Language (text/html)"},
      {&TExpert::GetMIMEType, "/srv/archive.tar.gz", "GNU Zip Compressed Data (application/x-gzip)"},
      {&TExpert::GetMIMEType, "C:\\my.dir\\readme", "File attachment"},
      {&TExpert::GetMIMEType, "letter.doc", "File attachment"},
      {&TExpert::GetMIMEType, "picture.ief", " (image/ief)"},
      {&TExpert::GetMIMEExt, "TEXT/HTML", "html"},
      {&TExpert::GetMIMEExt, "image/jpeg", "jpeg"},
      {&TExpert::GetMIMEExt, "application/unknown", ""},
      {&TExpert::GetMIMEDesc, "image/gif", "GIF Image"},
      {&TExpert::GetMIMEDesc, "image/ief", ""},
  };
  for (const Case& c : cases) {
    const TExpert expert;
    EXPECT_EQ((expert.*c.member)(c.in), c.out) << c.in;
    EXPECT_EQ(expert.Error(), "") << c.in;
  }
}

}  // namespace
}  // namespace nx
