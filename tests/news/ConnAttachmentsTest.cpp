/*
 * Checks how a connection object reports and saves the attachments of a fetched article, against a
 * scripted server. The fixture fetches one article with two uuencoded files; the tests then read
 * their details, write them to temporary directories or prepare a new post. Attachment numbers
 * start at 1, and failures are reported by a false result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ConnTestSupport.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::ConnSession;

// 24 bytes with the CR LF, matching the "8" that starts its uuencoded line (56 - 32 = 24).
const std::string kFirstData = "first attachment bytes\r\n";

// Bytes 0 to 59 span two uuencoded lines: 45 bytes under "M" and 15 under "/" (47 - 32).
std::string SecondData() {
  std::string data;
  for (int i = 0; i < 60; ++i) data.push_back(static_cast<char>(i));
  return data;
}

// An article with a line of text and two uuencoded files whose names carry directory parts.
const std::vector<std::string> kArticle = {
    "From: a@example.com",
    "Newsgroups: test.one",
    "Subject: two files",
    "Message-ID: <files@example.com>",
    "",
    "see attached",
    "begin 644 dir\\one.txt",
    "89FER<W0@871T86-H;65N=\"!B>71E<PT*",
    "`",
    "end",
    "begin 644 sub/two.bin",
    "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL",
    "/+2XO,#$R,S0U-C<X.3H[",
    "`",
    "end",
};

// A news object holding the fetched two-file article.
struct FetchedFiles : ConnSession {
  // The whole dialogue, including the final QUIT, is queued before Start, in the order the client
  // sends its commands. The checks use EXPECT because GoogleTest's ASSERT macros return from the
  // function, which a constructor does not allow.
  FetchedFiles() {
    InGroup().Expect("HEAD").Reply("221 1 <files@example.com> head").Reply("Subject: two files").Reply(".");
    server.Expect("ARTICLE").Reply("220 1 <files@example.com> article");
    for (const std::string& line : kArticle) server.Reply(line);
    server.Reply(".").Expect("QUIT").Reply("205 bye");
    Start();
    EXPECT_TRUE(conn->SetNewsgroup("test.one"));
    EXPECT_TRUE(conn->GetArticleByNumber(1)) << conn->Response();
  }
};

TEST(ConnAttachments, InfoDescribesEachItemAndKeepsItsValuesForNumbersOutOfRange) {
  FetchedFiles s;
  ASSERT_EQ(s.conn->AttachmentCount(), 2);
  EXPECT_EQ(s.conn->BodyText(), "see attached");
  ASSERT_TRUE(s.conn->GetAttachmentInfo(1));
  EXPECT_EQ(s.conn->AttFileName(), "dir\\one.txt");
  EXPECT_EQ(s.conn->AttContentType(), "text/plain");
  EXPECT_EQ(s.conn->AttFileSize(), static_cast<std::int32_t>(kFirstData.size()));
  ASSERT_TRUE(s.conn->GetAttachmentInfo(2));
  EXPECT_EQ(s.conn->AttFileName(), "sub/two.bin");
  EXPECT_EQ(s.conn->AttContentType(), "application/octet-stream");
  EXPECT_EQ(s.conn->AttFileSize(), 60);
  // Tries the numbers just outside 1 to 2 and a negative one. A failed call must leave the values
  // of attachment 2 in place, so callers have to look at the result and not at the fields.
  for (const std::int16_t outside : {std::int16_t{0}, std::int16_t{3}, std::int16_t{-1}}) {
    EXPECT_FALSE(s.conn->GetAttachmentInfo(outside)) << outside;
    EXPECT_EQ(s.conn->AttFileName(), "sub/two.bin");
    EXPECT_EQ(s.conn->AttFileSize(), 60);
  }
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_TRUE(s.End().empty());
}

// The names use a backslash and a slash as separators, and both must be cut down to the last part.
// Each round gets a new directory, so files from the first cannot satisfy the second.
TEST(ConnAttachments, SavesUnderTheLastNameInsideTheDirectoryWithOrWithoutItsDelimiter) {
  FetchedFiles s;
  for (const bool trailing : {false, true}) {
    test::TempDir dir;
    s.conn->SetAttachmentDirectory(dir.Path().string() + (trailing ? "/" : ""));
    ASSERT_TRUE(s.conn->SaveAttachment(1));
    ASSERT_TRUE(s.conn->SaveAttachment(2));
    EXPECT_EQ(dir.Read("one.txt"), kFirstData);
    EXPECT_EQ(dir.Read("two.bin"), SecondData());
    std::size_t files = 0;
    // The walk is recursive and counts directories too, so a created "dir" or "sub" would raise
    // the count above 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2u) << "nothing is written outside the directory itself";
  }
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnAttachments, SavingAgainOverwritesAndTheSizeMatchesTheWrittenBytes) {
  FetchedFiles s;
  test::TempDir dir;
  // The old file is longer than the 60 bytes to be saved, so a leftover tail would show; saving
  // twice would show appending as a size of 120.
  dir.Write("two.bin", std::string(500, 'x'));
  s.conn->SetAttachmentDirectory(dir.Path().string());
  ASSERT_TRUE(s.conn->SaveAttachment(2));
  ASSERT_TRUE(s.conn->SaveAttachment(2));
  ASSERT_TRUE(s.conn->GetAttachmentInfo(2));
  EXPECT_EQ(std::filesystem::file_size(dir.File("two.bin")), static_cast<std::uintmax_t>(s.conn->AttFileSize()));
  EXPECT_EQ(dir.Read("two.bin"), SecondData());
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnAttachments, SavingFailsQuietlyOutOfRangeOrIntoAMissingDirectory) {
  FetchedFiles s;
  test::TempDir dir;
  s.conn->SetAttachmentDirectory(dir.Path().string());
  EXPECT_FALSE(s.conn->SaveAttachment(0));
  EXPECT_FALSE(s.conn->SaveAttachment(3));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // A valid number is used here, so the false result comes from the directory and not from the
  // range check.
  s.conn->SetAttachmentDirectory(dir.File("missing"));
  EXPECT_FALSE(s.conn->SaveAttachment(1));
  EXPECT_EQ(s.conn->Response(), "");
  EXPECT_TRUE(s.End().empty());
}

// Gives the fields distinct values first, so that a cleared field can be told from a kept one.
TEST(ConnAttachments, PrepareToPostEmptiesTheComposingStateAndKeepsTheRest) {
  FetchedFiles s;
  const test::TempDir saveTo;
  ASSERT_TRUE(s.conn->GetAttachmentInfo(2));
  s.conn->SetReplyTo("r");
  s.conn->SetOrganization("o");
  s.conn->SetFollowUpTo("f");
  s.conn->SetExpirationDate("e");
  s.conn->SetDistribution("d");
  s.conn->SetContentType("text/html");
  s.conn->SetReferences("<r@x>");
  s.conn->SetDateTime("today");
  s.conn->SetCharSet(2);
  s.conn->SetCustomCharSet("koi8-r");
  s.conn->SetEncoding(1);
  s.conn->SetWordWrap(true);
  s.conn->SetWordWrapLen(20);
  s.conn->SetPGPPath("/bin/true");
  s.conn->SetPGPParams("x");
  s.conn->SetAttachmentDirectory(saveTo.Path().string());
  s.conn->SetBodyText("composed");
  // Adding succeeds for a path that does not exist, so a true result says nothing about whether
  // the file can be read.
  ASSERT_TRUE(s.conn->AddAttachment("/no/such/file"));
  s.conn->PrepareToPost();

  for (const std::string& text : {s.conn->Subject(), s.conn->FromName(), s.conn->FromAddress(), s.conn->Groups(),
                                  s.conn->ReplyTo(), s.conn->Organization(), s.conn->FollowUpTo(),
                                  s.conn->ExpirationDate(), s.conn->Distribution(), s.conn->ContentType(),
                                  s.conn->References()}) {
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(s.conn->Lines(), 0);
  EXPECT_EQ(s.conn->BodyText(), "");                 // the article's body
  EXPECT_EQ(s.conn->GetHeaderField("Subject"), "");  // the article's headers
  // Still the two files of the fetched article: the path added above is not counted, and the
  // details read for attachment 2 remain as well.
  EXPECT_EQ(s.conn->AttachmentCount(), 2);
  EXPECT_EQ(s.conn->AttFileName(), "sub/two.bin");
  EXPECT_EQ(s.conn->MessageID(), "<files@example.com>");
  EXPECT_EQ(s.conn->DateTime(), "today");
  EXPECT_EQ(s.conn->CharSet(), 2);
  EXPECT_EQ(s.conn->CustomCharSet(), "koi8-r");
  EXPECT_EQ(s.conn->Encoding(), 1);
  EXPECT_TRUE(s.conn->WordWrap());
  EXPECT_EQ(s.conn->WordWrapLen(), 20);
  EXPECT_EQ(s.conn->PGPPath(), "/bin/true");
  EXPECT_EQ(s.conn->PGPParams(), "x");
  EXPECT_EQ(s.conn->AttachmentDirectory(), saveTo.Path().string());
  EXPECT_TRUE(s.End().empty());
}

}  // namespace
}  // namespace nx
