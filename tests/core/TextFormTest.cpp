#include "core/TextForm.h"

#include <gtest/gtest.h>

#include <string>

namespace nx {
namespace {

TEST(CutText, CountsBytesOrUtf8Characters) {
  const struct {
    std::string text;
    std::size_t count;
    TTextForm form;
    std::string cut;
  } cases[] = {
      {"abcdef", 3, TTextForm::AnsiCodePage, "abc"},
      {"abc", 5, TTextForm::Utf8, "abc"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, TTextForm::AnsiCodePage, "\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, TTextForm::Utf8, "\xC3\xA9\xC3\xA9"},
      // Never inside a character: three-byte CJK, four-byte emoji.
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, TTextForm::Utf8, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"a\xF0\x9F\x98\x80" "b", 2, TTextForm::Utf8, "a\xF0\x9F\x98\x80"},
      {"a\xF0\x9F\x98\x80" "b", 1, TTextForm::Utf8, "a"},
      {"", 3, TTextForm::Utf8, ""},
      {"abc", 0, TTextForm::Utf8, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutText(c.text, c.count, c.form), c.cut) << c.text << " " << c.count;
}

}  // namespace
}  // namespace nx
