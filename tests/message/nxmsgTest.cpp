/*
 * Tests the article class without any network: how its content type is derived, what Validate
 * demands, which fields Clear and ProcessHeaders change, and where SaveAttachment writes. Tables
 * drive the rule-like parts, each row building or filling a fresh TnxArticle. The saving tests
 * share a fixture with a temporary folder tree, and they check the files found there as well as
 * the calls' results.
 */
#include "message/nxmsg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TestHelpers.h"
#include "../support/TempDir.h"

namespace nx {
namespace {

using test::MessageOf;

using Lines = std::vector<std::string>;

// The item is filled before the move, since the message owns it afterwards and the local pointer
// is null.
void AddAttachment(TnxCustomMessage& message, const std::string& name, const std::string& type,
                   const std::string& data = "") {
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName(name);
  item->SetContentType(type);
  item->Data().Assign(data);
  message.Attachments().Add(std::move(item));
}

// A row prepares an article through build, so it can set up any state, including the order of
// calls; label becomes the test name.
struct ContentTypeCase {
  const char* label;
  std::function<void(TnxArticle&)> build;
  std::string expected;
};

void PrintTo(const ContentTypeCase& c, std::ostream* out) { *out << c.label; }

class ContentTypeTest : public ::testing::TestWithParam<ContentTypeCase> {};

TEST_P(ContentTypeTest, IsComputedFromBodyAndAttachments) {
  const ContentTypeCase& c = GetParam();
  TnxArticle article;
  c.build(article);
  EXPECT_EQ(article.ContentType(), c.expected);
  // Asked after ContentType, the stored value has to agree with the computed one: a new article
  // stores text/plain, but with a single gif attached both give image/gif.
  EXPECT_EQ(article.StoredContentType(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ContentTypeTest,
    ::testing::Values(
        ContentTypeCase{"new_message", [](TnxArticle&) {}, "text/plain"},
        ContentTypeCase{"body_after_clear",
                        [](TnxArticle& a) {
                          // Clear leaves the stored type empty, so this row shows that a body
                          // brings back text/plain rather than an empty type.
                          a.Clear();
                          a.Body() = {"x"};
                        },
                        "text/plain"},
        ContentTypeCase{"body_keeps_stored_type",
                        [](TnxArticle& a) {
                          // A type set earlier survives when there is only a body.
                          a.SetContentType("text/html");
                          a.Body() = {"x"};
                        },
                        "text/html"},
        ContentTypeCase{"body_and_attachment",
                        [](TnxArticle& a) {
                          a.Body() = {"x"};
                          // A body and one attachment make two parts, so the attachment's own type
                          // no longer decides.
                          AddAttachment(a, "a.gif", "image/gif");
                        },
                        "multipart/mixed"},
        ContentTypeCase{"one_attachment_only",
                        [](TnxArticle& a) { AddAttachment(a, "a.gif", "image/gif"); },
                        "image/gif"},
        ContentTypeCase{"two_attachments_only",
                        [](TnxArticle& a) {
                          // Without a body a single attachment gives its own type, but two make
                          // the message multipart.
                          AddAttachment(a, "a.gif", "image/gif");
                          AddAttachment(a, "b.zip", "application/zip");
                        },
                        "multipart/mixed"},
        ContentTypeCase{"nothing_after_clear", [](TnxArticle& a) { a.Clear(); }, "text/plain"},
        ContentTypeCase{"htm_body_file",
                        [](TnxArticle& a) {
                          // The file name decides here, not the given type: the part after the
                          // last backslash, slash or drive colon is compared without regard to
                          // case.
                          AddAttachment(a, "C:\\Temp\\_HTMBODY.HTM", "application/octet-stream");
                        },
                        "text/html"},
        ContentTypeCase{"rtf_body_file",
                        [](TnxArticle& a) { AddAttachment(a, "d:_RtfBody.rtf", "application/rtf"); },
                        "text/rtf"},
        ContentTypeCase{"body_file_with_slashes",
                        [](TnxArticle& a) { AddAttachment(a, "/tmp/_htmbody.htm", "x/y"); },
                        "text/html"},
        ContentTypeCase{"body_file_beside_body",
                        [](TnxArticle& a) {
                          // Beside a body text the special file name has no effect and the two
                          // parts count as usual.
                          a.Body() = {"x"};
                          AddAttachment(a, "_htmbody.htm", "text/html");
                        },
                        "multipart/mixed"},
        ContentTypeCase{"uuencoded",
                        [](TnxArticle& a) {
                          // A uuencoded article has no content type, so even a type set by hand
                          // reads as empty.
                          a.SetContentType("text/html");
                          a.SetEncoding(meUU);
                        },
                        ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ContentType, IsTakenAsSetWhenNotDetermined) {
  TnxArticle article;
  article.SetDetermineContentType(false);
  article.SetContentType("Text/HTML; Charset=X");
  // With determination switched off this attachment must not change the result to image/gif.
  AddAttachment(article, "a.gif", "image/gif");
  EXPECT_EQ(article.ContentType(), "text/html; charset=x");
  // The value is lowercased and also cut to 255 characters.
  article.SetContentType(std::string(300, 'T'));
  EXPECT_EQ(article.ContentType(), std::string(255, 't'));
}

TEST(ContentType, AnUuencodedReadLosesTheStoredType) {
  TnxArticle article;
  article.SetContentType("text/html");
  article.Body() = {"x"};
  article.SetEncoding(meUU);
  // This read is a step of the test, not just a check: it replaces the stored text/html with an
  // empty value.
  EXPECT_EQ(article.ContentType(), "");
  article.SetEncoding(meMIME);
  // Back in MIME the type is worked out anew from the body, since the earlier text/html is gone.
  EXPECT_EQ(article.ContentType(), "text/plain");
}

// A row holds the three required fields and the error expected for them.
struct ValidateCase {
  const char* label;
  std::string address;
  std::string groups;
  std::string subject;
  std::string message;  // empty: valid
};

void PrintTo(const ValidateCase& c, std::ostream* out) { *out << c.label; }

class ValidateTest : public ::testing::TestWithParam<ValidateCase> {};

// The fields are checked in the order address, newsgroups, subject, and the first empty one is
// reported: with all three empty the message names the address.
TEST_P(ValidateTest, ReportsTheFirstMissingField) {
  const ValidateCase& c = GetParam();
  TnxArticle article;
  article.Sender().SetName("name alone is not enough");
  article.Sender().SetAddress(c.address);
  article.SetNewsGroups(c.groups);
  article.SetSubject(c.subject);
  // A complete article has no message to compare, so the row ends after checking that nothing is
  // thrown.
  if (c.message.empty()) {
    EXPECT_NO_THROW(article.Validate());
    return;
  }
  EXPECT_EQ(MessageOf<EMessageError>([&] { article.Validate(); }), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ValidateTest,
    ::testing::Values(
        ValidateCase{"complete", "x@y", "a.b", "Hi", ""},
        ValidateCase{"no_address", "", "a.b", "Hi", "The address of sender is required"},
        ValidateCase{"nothing", "", "", "", "The address of sender is required"},
        ValidateCase{"address_only", "x@y", "", "", "Newsgroup header is required"},
        ValidateCase{"no_groups", "x@y", "", "Hi", "Newsgroup header is required"},
        ValidateCase{"no_subject", "x@y", "a.b", "", "Subject header is required"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TnxArticle, StartsWithTheDocumentedValues) {
  TnxArticle article;
  EXPECT_EQ(article.Sender().Name(), "");
  EXPECT_EQ(article.Sender().Address(), "");
  EXPECT_EQ(article.Subject(), "");
  EXPECT_EQ(article.Encoding(), meMIME);
  EXPECT_EQ(article.CharSet(), csUSASCII);
  EXPECT_TRUE(article.Headers().empty());
  EXPECT_TRUE(article.Body().empty());
  EXPECT_EQ(article.Attachments().Count(), 0);
  // A new article starts with a type, whereas Clear leaves this value empty.
  EXPECT_EQ(article.StoredContentType(), "text/plain");
  EXPECT_EQ(article.CustomCharSet(), "");
  EXPECT_TRUE(article.DetermineContentType());
  EXPECT_FALSE(article.RemoveRRHeader());
  EXPECT_EQ(article.NewsGroups(), "");
  EXPECT_EQ(article.MessageID(), "");
}

// Every field first gets a value other than its default, so a field that Clear skips cannot pass
// as emptied.
TEST(TnxArticle, ClearEmptiesTheFetchedFieldsOnly) {
  TnxArticle article;
  article.Sender().SetName("Jo");
  article.Sender().SetAddress("x");
  article.SetSubject("s");
  article.SetEncoding(meUU);
  article.SetCharSet(csISO8859);
  article.Headers() = {"X: y"};
  article.Body() = {"b"};
  AddAttachment(article, "a.gif", "image/gif");
  article.SetContentType("text/html");
  article.SetCustomCharSet("utf-8");
  article.SetDetermineContentType(false);
  article.SetRemoveRRHeader(true);
  article.SetNewsGroups("a.b");
  article.SetMessageID("<id@x>");

  article.Clear();

  EXPECT_EQ(article.Sender().Name(), "");
  EXPECT_EQ(article.Sender().Address(), "");
  EXPECT_EQ(article.Subject(), "");
  EXPECT_EQ(article.Encoding(), meMIME);
  EXPECT_EQ(article.CharSet(), csUSASCII);
  EXPECT_TRUE(article.Headers().empty());
  EXPECT_TRUE(article.Body().empty());
  EXPECT_EQ(article.Attachments().Count(), 0);
  EXPECT_EQ(article.StoredContentType(), "");
  EXPECT_EQ(article.ContentType(), "");  // not determined: the stored, emptied value
  // The choices made for writing survive: the custom character set, the determination switch and
  // the flag below.
  EXPECT_EQ(article.CustomCharSet(), "utf-8");
  EXPECT_FALSE(article.DetermineContentType());
  EXPECT_TRUE(article.RemoveRRHeader());
  EXPECT_EQ(article.NewsGroups(), "");
  // Clear keeps the message id although it empties the newsgroups; ProcessHeaders is what resets
  // the id.
  EXPECT_EQ(article.MessageID(), "<id@x>");
}

TEST(TnxArticle, SubjectIsCutTo255Characters) {
  TnxArticle article;
  // One character beyond the limit, so exactly one is dropped.
  article.SetSubject(std::string(256, 's'));
  EXPECT_EQ(article.Subject(), std::string(255, 's'));
}

TEST(TnxArticle, ProcessHeadersTakesTheArticleFields) {
  TnxArticle article;
  article.SetSubject("previous");
  // The newsgroups value is folded over two lines; joining them turns the tab into a single space.
  // The encoded subject gives the raw byte E9, and the character set named in it does not alter
  // that byte.
  const Lines block = {"From: \"Jo\" <x@y>", "Newsgroups: a.b,", "\tc.d",
                       "Message-ID: <1@z>", "Subject: =?x?Q?caf=E9?=", "X-Other: o"};
  article.ProcessHeaders(block);
  EXPECT_EQ(article.Sender().Name(), "Jo");
  EXPECT_EQ(article.Sender().Address(), "x@y");
  EXPECT_EQ(article.NewsGroups(), "a.b, c.d");
  EXPECT_EQ(article.MessageID(), "<1@z>");
  EXPECT_EQ(article.Subject(), "caf\xE9");
  // The headers are kept exactly as received, still folded and encoded.
  EXPECT_EQ(Lines(article.Headers().begin(), article.Headers().end()), block);

  // A second block on the same article shows what happens to absent headers: newsgroups and
  // message id become empty, while the subject keeps its old value.
  const Lines noSubject = {"From: x (Name)"};
  article.ProcessHeaders(noSubject);
  EXPECT_EQ(article.Subject(), "caf\xE9");
  // In this older form the address comes first and the name stands in parentheses.
  EXPECT_EQ(article.Sender().Name(), "Name");
  EXPECT_EQ(article.Sender().Address(), "x");
  EXPECT_EQ(article.NewsGroups(), "");
  EXPECT_EQ(article.MessageID(), "");
  EXPECT_EQ(article.Headers().size(), 1u);

  // A subject of spaces only counts as absent, so the old one stays; the missing From line empties
  // the sender.
  article.ProcessHeaders(Lines{"Subject:   "});
  EXPECT_EQ(article.Subject(), "caf\xE9");
  EXPECT_EQ(article.Sender().Address(), "");
}

// Attachments are saved two levels below the temporary root, so a name that climbs up with ../../
// would still leave its file inside the tree that Files lists.
class SaveAttachmentTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }

  static std::string Read(const std::filesystem::path& path) { return test::ReadFile(path); }

  // Every regular file below root_, relative to it.
  std::vector<std::string> Files() const {
    // The listing order is unspecified, so compare the result only where at most one file is
    // expected.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root_).string());
    }
    return files;
  }

  // The three members depend on each other from top to bottom, so their order must stay: root_
  // refers into temp_, and dir_ is built from root_.
  test::TempDir temp_;
  const std::filesystem::path& root_ = temp_.Path();
  std::filesystem::path dir_ = root_ / "a" / "b";
};

struct SafeNameCase {
  const char* label;
  std::string fileName;
  bool trailingSlash;
};

void PrintTo(const SafeNameCase& c, std::ostream* out) { *out << c.label; }

// Adds only the parameter interface, because the base fixture is already a googletest Test and
// TestWithParam would bring in a second one.
class SaveAttachmentNameTest : public SaveAttachmentTest,
                               public ::testing::WithParamInterface<SafeNameCase> {};

TEST_P(SaveAttachmentNameTest, WritesOnlyInsideTheDirectory) {
  const SafeNameCase& c = GetParam();
  TnxArticle article;
  // Takes index 0, so that saving index 1 proves the index is honoured.
  AddAttachment(article, "ignored.bin", "x/y");
  // The length 7 counts the zero byte and the CRLF, which must reach the file unchanged.
  AddAttachment(article, c.fileName, "x/y", std::string("data\0\r\n", 7));
  std::string directory = dir_.string();
  // The directory is accepted with or without a slash at its end.
  if (c.trailingSlash) directory += '/';
  article.SaveAttachment(1, directory);
  // Lists the whole tree, so a file written anywhere else under the root would fail the test too.
  EXPECT_EQ(Files(), std::vector<std::string>{"a/b/y"});
  EXPECT_EQ(Read(dir_ / "y"), std::string("data\0\r\n", 7));
}

// Every name ends in y once it is cut after the last slash, backslash or colon, whatever path came
// before it.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveAttachmentNameTest,
    ::testing::Values(SafeNameCase{"plain", "y", false},
                      SafeNameCase{"trailing_slash", "y", true},
                      SafeNameCase{"backslashes_up", "..\\..\\y", false},
                      SafeNameCase{"slashes_up", "../../y", true},
                      SafeNameCase{"absolute", "/etc/y", false},
                      SafeNameCase{"drive", "C:y", false},
                      SafeNameCase{"mixed", "C:\\dir/sub\\../y", false}),
    [](const auto& info) { return std::string(info.param.label); });

// A yEnc name= with path parts is kept as written and saved under its last component.
TEST_F(SaveAttachmentTest, YEncNameWithPathPartsLandsInsideTheDirectory) {
  TMemoryStream text;
  // yEnc adds 42 to each byte, so 8B, 8C and 8D stand for 97, 98 and 99, the letters abc.
  text.Assign("Subject: x\r\n\r\n=ybegin line=128 size=3 name=..\\../etc/y\r\n\x8b\x8c\x8d\r\n=yend size=3\r\n.\r\n");
  TnxArticle article;
  article.LoadFromStream(text);
  ASSERT_EQ(article.Attachments().Count(), 1);
  // Reading leaves the name alone; it is reduced to its last part only when saving.
  EXPECT_EQ(article.Attachments().Items(0).FileName(), "..\\../etc/y");
  article.SaveAttachment(0, dir_.string());
  EXPECT_EQ(Files(), std::vector<std::string>{"a/b/y"});
  EXPECT_EQ(Read(dir_ / "y"), "abc");
}

TEST_F(SaveAttachmentTest, RefusesNamesThatAreNoFileAndWritesNothing) {
  // After cutting the path, each name is empty, a dot, two dots or holds a zero byte. The explicit
  // length 3 keeps that zero byte in the last one.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "dir\\..", "a/.", "C:", "x/", std::string("ok\0", 3)}) {
    TnxArticle article;
    AddAttachment(article, name, "x/y", "data");
    try {
      article.SaveAttachment(0, dir_.string());
      // Records the failure but lets the loop go on to the remaining names.
      ADD_FAILURE() << "saved " << name;
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().find("Cannot create file"), std::string::npos) << e.Message();
    }
  }
  // Checked once after the loop, so it covers all the names together.
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveAttachmentTest, OverwritesAndReportsIndexAndFileErrors) {
  TnxArticle article;
  AddAttachment(article, "f.txt", "text/plain", "new");
  // The old content is longer than the new, so any of it left behind would show. The temporary
  // stream closes here, before the save.
  std::ofstream(dir_ / "f.txt") << "older and longer";
  article.SaveAttachment(0, dir_.string());
  EXPECT_EQ(Read(dir_ / "f.txt"), "new");

  // With one attachment only index 0 exists; the indexes just above and below it are both
  // rejected.
  EXPECT_THROW(article.SaveAttachment(1, dir_.string()), EListError);
  EXPECT_THROW(article.SaveAttachment(-1, dir_.string()), EListError);
  // A missing directory is an error and is not created.
  EXPECT_THROW(article.SaveAttachment(0, (root_ / "missing").string()), EFCreateError);
}

TEST_F(SaveAttachmentTest, AnEmptyDirectoryMeansTheCurrentOne) {
  const auto previous = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is changed only for the save and put
  // back before the result is read.
  std::filesystem::current_path(dir_);
  TnxArticle article;
  AddAttachment(article, "C:\\x\\here.bin", "x/y", "h");
  article.SaveAttachment(0, "");
  std::filesystem::current_path(previous);
  EXPECT_EQ(Read(dir_ / "here.bin"), "h");
}

}  // namespace
}  // namespace nx
