/*
 * Checks the table read from text in the mime.types format and the lookup of a content type by
 * file extension.
 */
#include "platform/FileTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nx::platform {
namespace {

// The first mention wins, so txt stays text/plain. Keys are stored in lower case, a # cuts off the
// rest of its line, and a type without extensions adds nothing.
TEST(ParseMimeTypesTest, TypesExtensionsCommentsAndFirstMention) {
  const std::string text =
      "# comment line txt\n"
      "\n"
      "text/plain\t\t\ttxt text\r\n"
      "application/x-empty\n"
      "image/jpeg   JPG jpeg # jpe is commented out\n"
      "text/x-other  txt log\n"
      "   application/pdf pdf";
  const auto table = ParseMimeTypes(text);
  struct Case {
    std::string extension;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"txt", "text/plain"}, {"text", "text/plain"}, {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"}, {"log", "text/x-other"}, {"pdf", "application/pdf"},
  };
  for (const auto& c : cases) {
    const auto found = table.find(c.extension);
    ASSERT_NE(found, table.end()) << c.extension;
    EXPECT_EQ(found->second, c.type) << c.extension;
  }
  // Six keys and no more: words from the comments would raise the count.
  EXPECT_EQ(table.size(), cases.size());
  EXPECT_EQ(table.count("jpe"), 0u);
  EXPECT_EQ(table.count("JPG"), 0u);
}

// The extension needs its dot but may be in any case; "pdf", a lone dot and unknown extensions
// give an empty type.
TEST(ContentTypeForExtensionTest, SystemMimeTypesFile) {
  struct Case {
    std::string extension;
    std::string type;
  };
  const std::vector<Case> cases = {
      {".pdf", "application/pdf"}, {".PDF", "application/pdf"}, {".jpg", "image/jpeg"},
      {".txt", "text/plain"},      {"pdf", ""},                 {".", ""},
      {"", ""},                    {".no-such-extension", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentTypeForExtension(c.extension), c.type) << c.extension;
}

}  // namespace
}  // namespace nx::platform
