// Decodes every article fixture and compares the message with its golden file.

#include <gtest/gtest.h>

#include <filesystem>

#include "ArticleCorpus.h"
#include "core/Stream.h"
#include "message/nxmsg.h"

namespace nx {
namespace {

// Returns the spelling used in the expectation files.
std::string EncodingName(TMsgEncoding encoding) { return encoding == meUU ? "meUU" : "meMIME"; }
std::string CharSetName(TCharSet charSet) { return charSet == csISO8859 ? "csISO8859" : "csUSASCII"; }

class ArticleCorpusTest : public testing::TestWithParam<std::string> {};

TEST_P(ArticleCorpusTest, DecodesAsExpected) {
  const std::string base = test::ArticlesDir() + "/" + GetParam();
  const std::string text = test::ReadFile(base + ".txt");
  const test::ExpectedArticle expected = test::ParseExpected(test::ReadFile(base + ".expected"));
  // The whole-article comparison below cuts a fixed three bytes, so the ending has to be certain
  // first.
  ASSERT_TRUE(text.ends_with("\r\n.\r\n")) << "a fixture ends with the transfer's terminating line";

  TnxArticle article;
  article.Clear();  // as the NNTP client does before each fetch
  TMemoryStream stream;
  stream.Assign(text);
  if (expected.error) {
    // Caught by hand because the message matters and the test goes on: the checks below then look
    // at what the article holds after the failed load.
    try {
      article.LoadFromStream(stream);
      // Returns from the test at once, so no later check runs on an article that should have
      // failed.
      FAIL() << "expected the error " << *expected.error;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), *expected.error);
    }
  } else {
    article.LoadFromStream(stream);
  }

  // Header fields are compared only where the expectation file names them.
  if (expected.subject) {
    EXPECT_EQ(article.Subject(), *expected.subject);
  }
  if (expected.senderName) {
    EXPECT_EQ(article.Sender().Name(), *expected.senderName);
  }
  if (expected.senderAddress) {
    EXPECT_EQ(article.Sender().Address(), *expected.senderAddress);
  }
  if (expected.encoding) {
    EXPECT_EQ(EncodingName(article.Encoding()), *expected.encoding);
  }
  if (expected.charSet) {
    EXPECT_EQ(CharSetName(article.CharSet()), *expected.charSet);
  }
  if (expected.contentType) {
    EXPECT_EQ(article.ContentType(), *expected.contentType);
  }
  // Compared in every case: a file without Body lines expects an empty body.
  EXPECT_EQ(article.Body(), expected.body);

  const auto& attachments = article.Attachments();
  // Stops on a mismatch, since the loop uses the same index in both lists.
  ASSERT_EQ(attachments.Count(), static_cast<int>(expected.attachments.size()));
  for (int i = 0; i < attachments.Count(); ++i) {
    const TnxAttItem& item = attachments.Items(i);
    const test::ExpectedAttachment& want = expected.attachments[static_cast<std::size_t>(i)];
    SCOPED_TRACE("attachment " + std::to_string(i));
    EXPECT_EQ(item.FileName(), want.name);
    EXPECT_EQ(item.ContentType(), want.type);
    EXPECT_EQ(item.Encoding(), want.encoding);
    const std::string data(item.Data().View());
    if (want.wholeArticle) {
      // Three bytes are the dot and its CRLF; the CRLF that ends the last text line stays.
      EXPECT_EQ(data, text.substr(0, text.size() - 3)) << "the article text without its terminating line";
    } else {
      EXPECT_EQ(data, want.data);
    }
  }
}

// The folder is read when the tests are registered, so a new pair of files becomes a test without
// a code change. The file stem becomes the test name, for which googletest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Articles, ArticleCorpusTest, testing::ValuesIn(test::ArticleCases()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(ArticleCorpus, EveryArticleHasItsGoldenFile) {
  const auto cases = test::ArticleCases();
  // A wrong or half-empty data folder would otherwise just run fewer tests and pass.
  EXPECT_GE(cases.size(), 20u);
  for (const auto& name : cases) {
    EXPECT_TRUE(std::filesystem::exists(test::ArticlesDir() + "/" + name + ".expected")) << name;
  }
  // The other direction: cases are listed from the .txt files, so a golden file alone would never
  // be used.
  for (const auto& entry : std::filesystem::directory_iterator(test::ArticlesDir())) {
    if (entry.path().extension() != ".expected") continue;
    const auto stem = entry.path().stem().string();
    EXPECT_TRUE(std::filesystem::exists(test::ArticlesDir() + "/" + stem + ".txt")) << stem;
  }
}

}  // namespace
}  // namespace nx
