// The Unicode corpus decoded in memory, as Conn reads it with UnicodeText on.
#include "UnicodeCorpus.h"

#include <gtest/gtest.h>

#include "message/nxmsg.h"
#include "news/BodyText.h"
#include "platform/Charset.h"

namespace nx {
namespace {

class UnicodeCorpus : public testing::TestWithParam<std::string> {};

TEST_P(UnicodeCorpus, ReadsEveryTextFromItsCharset) {
  TnxArticle article;
  article.SetTextForm(TTextForm::Utf8);
  TMemoryStream stream;
  stream.Assign(test::UnicodeArticle(GetParam()));
  article.LoadFromStream(stream);
  for (const auto& [key, expected] : test::UnicodeExpected(GetParam())) {
    std::string actual;
    if (key == "Subject") {
      actual = article.Subject();
    } else if (key == "FromName") {
      actual = article.Sender().Name();
    } else if (key == "FromAddress") {
      actual = article.Sender().Address();
    } else if (key == "BodyText") {
      actual = DecodeBodyText(JoinBodyText(article.Body()), article.BodyCharSet());
      EXPECT_EQ(test::WithoutFinalLineEnds(actual), test::WithoutFinalLineEnds(expected)) << key;
      continue;
    } else if (key.starts_with("AttFileName ")) {
      const int index = std::stoi(key.substr(12)) - 1;
      ASSERT_LT(index, article.Attachments().Count()) << key;
      actual = article.Attachments().Items(index).FileName();
    } else {
      actual = GetHeaderValue(article.Headers(), key, TTextForm::Utf8);
    }
    EXPECT_EQ(actual, expected) << key;
    EXPECT_TRUE(platform::IsValidUtf8(actual)) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Articles, UnicodeCorpus, testing::ValuesIn(test::UnicodeCases()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace nx
