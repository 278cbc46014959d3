#include "message/MimeParameter.h"

#include <gtest/gtest.h>

#include <string>

namespace nx {
namespace {

struct ParameterCase {
  const char* label;
  const char* name;
  std::string value;
  std::string bytes;  // the Bytes form
  std::string text;   // the Utf8 form
};

void PrintTo(const ParameterCase& c, std::ostream* out) { *out << c.label; }

class FileNameParameterTest : public testing::TestWithParam<ParameterCase> {};

TEST_P(FileNameParameterTest, ReadsTheRfc2231FormsFirst) {
  const ParameterCase& c = GetParam();
  EXPECT_EQ(FileNameParameter(c.name, c.value, TTextForm::AnsiCodePage), c.bytes);
  EXPECT_EQ(FileNameParameter(c.name, c.value, TTextForm::Utf8), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameParameterTest,
    testing::Values(
        ParameterCase{"extended_latin1_with_language", "filename", "attachment; filename*=iso-8859-1'fr'Caf%E9.txt",
                      "Caf\xE9.txt", "Caf\u00e9.txt"},
        ParameterCase{"extended_utf8", "filename", "attachment; filename*=UTF-8''%D0%9F%D1%80.txt",
                      "\xD0\x9F\xD1\x80.txt", "\u041f\u0440.txt"},
        ParameterCase{"extended_koi8r", "name", "application/zip; name*=koi8-r''%F0%D2.zip", "\xF0\xD2.zip",
                      "\u041f\u0440.zip"},
        ParameterCase{"continuations_mixed", "filename",
                      "attachment;\r\n filename*0*=utf-8''%E6%97%A5; filename*1=\"plain part \";\r\n"
                      " filename*2*=%E6%9C%AC.txt",
                      "\xE6\x97\xA5plain part \xE6\x9C\xAC.txt", "\u65e5plain part \u672c.txt"},
        // A character split between two segments is joined before it is decoded.
        ParameterCase{"character_split_across_segments", "filename",
                      "attachment; filename*1*=%97%A5.txt; filename*0*=utf-8''%E6", "\xE6\x97\xA5.txt",
                      "\u65e5.txt"},
        ParameterCase{"continuation_gap_ends_value", "filename", "attachment; filename*0=a; filename*2=c", "a", "a"},
        ParameterCase{"no_charset_reads_undeclared", "filename", "attachment; filename*=''Caf%E9", "Caf\xE9",
                      "Caf\u00e9"},
        ParameterCase{"unknown_charset_reads_undeclared", "filename", "attachment; filename*=x-none''%C3%A9",
                      "\xC3\xA9", "\u00e9"},
        ParameterCase{"plain_parameter_as_before", "name", "text/plain; name=\"notes.txt\"", "notes.txt", "notes.txt"},
        ParameterCase{"quoted_semicolon", "filename", "attachment; filename*0=\"a;b\"; filename*1=\".txt\"", "a;b.txt",
                      "a;b.txt"},
        ParameterCase{"absent", "filename", "attachment", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Rfc2231Parameter, WritesWhatFileNameParameterReadsBack) {
  EXPECT_EQ(Rfc2231Parameter("filename", "Caf\u00e9 1.txt"),
            std::vector<std::string>{"filename*=utf-8''Caf%C3%A9%201.txt"});
  const std::string names[] = {"\u65e5\u672c\u8a9e\u306e\u9577\u3044\u30d5\u30a1\u30a4\u30eb\u540d\u306e"
                               "\u6587\u66f8\u3067\u3059.pdf",
                               "\U0001F600 a;b \"q\" %41.txt", "plain.txt"};
  for (const std::string& name : names) {
    const std::vector<std::string> tokens = Rfc2231Parameter("filename", name);
    std::string value = "attachment;";
    for (const std::string& token : tokens) {
      EXPECT_LE(token.size(), 75u) << token;
      value += " " + token;
    }
    EXPECT_EQ(FileNameParameter("filename", value, TTextForm::Utf8), name) << value;
  }
  EXPECT_GT(Rfc2231Parameter("filename", names[0]).size(), 1u);
}

}  // namespace
}  // namespace nx
