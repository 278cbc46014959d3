// End to end against the real news server on loopback (NNTP_HOST, NNTP_PORT,
// NNTP_AUTH_PORT, NNTP_USER, NNTP_PASS); skipped when none is configured or reachable.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "news/NNTPAuto.h"
#include "TempDir.h"
#include "core/Exception.h"

namespace nx {
namespace {

// An unset variable and an empty one look the same to callers, and no string is built from a null
// pointer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A text no other post carries.
std::string UniqueTag() {
  // The time tells separate runs apart, as the server may still hold articles from earlier ones.
  // The counter tells apart two calls within the same microsecond.
  static int counter = 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "." +
         std::to_string(++counter);
}

// Fixture for tests that need the live server. SetUp reads the address and tries one real request,
// so a missing server skips the test instead of failing it.
class ConnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = Env("NNTP_HOST");
    port_ = Env("NNTP_PORT");
    if (host_.empty() || port_.empty()) GTEST_SKIP() << "NNTP_HOST/NNTP_PORT not set: no news server to talk to";
    auto probe = Conn();
    // A short limit keeps the skip quick when nothing answers; the connections used by the tests
    // wait up to 20 seconds.
    probe->SetTimeOut(3);
    if (!probe->GetAllNewsgroups("")) GTEST_SKIP() << "no news server reachable: " << probe->Response();
  }

  // Builds a separate connection object for each call. An empty port means the one from NNTP_PORT;
  // the authentication test passes its own.
  std::unique_ptr<TConn> Conn(const std::string& port = "") {
    auto conn = std::make_unique<TConn>();
    conn->SetServer(host_ + ":" + (port.empty() ? port_ : port));
    conn->SetTimeOut(20);
    return conn;
  }

  // Fetches the article with id from group by number, searching back from the
  // group's last article; true when found, leaving it fetched in conn.
  static bool FetchByNumber(TConn& conn, const std::string& group, const std::string& id) {
    // Even attempts search the group and odd ones only switch to test.empty, so the next search
    // selects the group anew and gets a fresh last number. That makes 25 searches, with a 100 ms
    // pause after each one that finds nothing.
    for (int attempt = 0; attempt < 50; ++attempt) {
      // Failing to select the wanted group ends the search, but failing to select test.empty does
      // not matter.
      if (!conn.SetNewsgroup(attempt % 2 == 0 ? group : "test.empty") && attempt % 2 == 0) return false;
      if (attempt % 2 == 1) continue;
      // Looks at the 20 newest numbers at most: with a last article of 100 it tries 100 down to
      // 81, or stops earlier at the group's first article.
      for (std::int32_t n = conn.LastArticle(); n >= conn.FirstArticle() && n > conn.LastArticle() - 20; --n) {
        // The fetch must succeed before the identifier is compared, since a failed fetch leaves
        // the identifier of an earlier article in place.
        if (conn.GetArticleByNumber(n) && conn.MessageID() == id) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::string host_, port_;
};

struct Attachment {
  std::string name;
  std::string bytes;
};

std::string BinaryBytes(std::size_t size) {
  std::string bytes;
  // 7 and 256 share no factor, so any 256 bytes in a row hold each byte value once: 3, 10, 17 and
  // so on. Both binary files therefore contain zero, CR, LF and bytes above 127.
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) % 256));
  return bytes;
}

const std::string kLongLine =
    "This line is far longer than any sensible news reader shows in one row, so a poster may want it "
    "wrapped at a narrower width before it goes out to the server and its readers.";

// One article to post and what should come back. compose runs after the common headers are set and
// the files added, so it can override them.
struct PostCase {
  const char* name;
  std::function<void(TConn&)> compose;
  std::string body;  // as BodyText reads it back
  std::vector<Attachment> attachments;
  std::string contentType;  // expected start of the Content-Type header, when not empty
};

const Attachment kPicture{"picture.gif", BinaryBytes(3000)};
const Attachment kArchive{"archive.zip", BinaryBytes(700)};
// Has a line starting with a dot, an empty line and a final line break, each of which must come
// back unchanged from a text attachment.
const Attachment kNotes{"notes.txt", "first line\r\n.second line\r\n\r\nlast line\r\n"};

std::vector<PostCase> PostCases() {
  return {
      {"Plain", [](TConn& c) { c.SetBodyText("plain line one\r\nline two"); }, "plain line one\r\nline two", {},
       "text/plain"},
      {"Iso8859",
       [](TConn& c) {
         c.SetCharSet(2);
         // A hex escape takes in every hex digit that follows it. These work because a space, "m"
         // and "v" are not hex digits; a letter from a to f there would need the literal to be
         // split.
         c.SetBodyText("caf\xe9 cr\xe8me\r\nna\xefve");
       },
       "caf\xe9 cr\xe8me\r\nna\xefve", {}, "text/plain; charset=\"iso-8859-1\""},
      {"CustomCharSet",
       [](TConn& c) {
         // The name appears in the header as given, and the body bytes must come back without
         // conversion.
         c.SetCustomCharSet("koi8-r");
         c.SetBodyText("\xf0\xd2\xc9\xd7\xc5\xd4");
       },
       "\xf0\xd2\xc9\xd7\xc5\xd4", {}, "text/plain; charset=\"koi8-r\""},
      {"LongLineUnwrapped", [](TConn& c) { c.SetBodyText(kLongLine); }, kLongLine, {}, ""},
      {"LongLineWrapped",
       [](TConn& c) {
         c.SetWordWrap(true);
         // The first row has 59 characters and " in" would make 62, so it breaks there. The second
         // has 57 and " width" would make 63. The spaces at the breaks are not kept.
         c.SetWordWrapLen(60);
         c.SetBodyText(kLongLine);
       },
       "This line is far longer than any sensible news reader shows\r\n"
       "in one row, so a poster may want it wrapped at a narrower\r\n"
       "width before it goes out to the server and its readers.",
       {}, ""},
      {"Html",
       [](TConn& c) {
         c.SetContentType("text/html");
         c.SetBodyText("<p>hello</p>");
       },
       "<p>hello</p>", {}, "text/html"},
      {"OneAttachment", [](TConn& c) { c.SetBodyText("one file"); }, "one file", {kPicture}, "multipart/mixed"},
      {"TwoAttachments", [](TConn& c) { c.SetBodyText("two files"); }, "two files", {kPicture, kArchive},
       "multipart/mixed"},
      {"TextAttachment", [](TConn& c) { c.SetBodyText("a text file"); }, "a text file", {kNotes},
       "multipart/mixed"},
      {"Uuencoded",
       [](TConn& c) {
         // The expected content type is left empty in this case, so the header is not checked; the
         // file must still be found, named and decoded from the body.
         c.SetEncoding(1);
         c.SetBodyText("uuencoded file");
       },
       "uuencoded file", {kPicture}, ""},
      {"UuencodedWithEncodingZero",
       [](TConn& c) {
         // The value 0 must also give files that read back whole, here one binary and one text
         // file in the same article.
         c.SetEncoding(0);
         c.SetBodyText("two uuencoded files");
       },
       "two uuencoded files", {kPicture, kNotes}, ""},
      // A multipart without files holds the body as its one text part; the
      // empty line after that part reads back as an empty last body line.
      {"AlternativeWithoutAttachments",
       [](TConn& c) {
         c.SetContentType("multipart/alternative");
         c.SetBodyText("the plain alternative\r\n.second line");
       },
       "the plain alternative\r\n.second line\r\n", {}, "multipart/alternative"},
      {"MixedWithoutAttachments",
       [](TConn& c) {
         c.SetContentType("multipart/mixed");
         c.SetBodyText("only text");
       },
       "only text\r\n", {}, "multipart/mixed"},
  };
}

// Adds the parameter through WithParamInterface because ConnServer already derives from Test;
// TestWithParam would bring in a second Test base.
class ConnServerPost : public ConnServer, public ::testing::WithParamInterface<PostCase> {};

TEST_P(ConnServerPost, PostsAndFetchesBackByNumberAndByIdentifier) {
  const PostCase& c = GetParam();
  test::TempDir files;
  const std::string tag = UniqueTag();
  // The test chooses the identifier itself and posts it as an extra header, so it can find the
  // article again without knowing the number the server gives it.
  const std::string id = "<conn." + tag + "@newsvane.test>";
  const std::string subject = std::string("Conn ") + c.name + " " + tag;
  {
    // The inner block destroys the poster before any reading starts, so the checks rest on what
    // the server stored.
    auto poster = Conn();
    poster->PrepareToPost();
    poster->SetFromName("Conn Tester");
    poster->SetFromAddress("tester@newsvane.test");
    poster->SetGroups("test.one,test.two");
    poster->SetSubject(subject);
    ASSERT_TRUE(poster->AddExtraHeader("Message-ID: " + id));
    for (const Attachment& a : c.attachments) ASSERT_TRUE(poster->AddAttachment(files.Write(a.name, a.bytes)));
    c.compose(*poster);
    ASSERT_TRUE(poster->PostArticle()) << poster->Response();
  }

  auto reader = Conn();
  // Posted to two groups, the article is looked up by number in one and by identifier through the
  // other.
  ASSERT_TRUE(FetchByNumber(*reader, "test.two", id)) << reader->Response();
  auto byId = Conn();
  ASSERT_TRUE(byId->SetNewsgroup("test.one"));
  ASSERT_TRUE(byId->GetArticleByID(id)) << byId->Response();

  for (TConn* conn : {reader.get(), byId.get()}) {
    EXPECT_EQ(conn->Subject(), subject);
    EXPECT_EQ(conn->FromName(), "Conn Tester");
    EXPECT_EQ(conn->FromAddress(), "tester@newsvane.test");
    EXPECT_EQ(conn->Groups(), "test.one,test.two");
    EXPECT_EQ(conn->MessageID(), id);
    // With files attached, the empty line the layout puts between the text and
    // the first file (MIME delimiter or uuencode block) comes back as an empty last body line.
    EXPECT_EQ(conn->BodyText(), c.attachments.empty() ? c.body : c.body + "\r\n");
    EXPECT_EQ(conn->GetHeaderField("X-Newsreader"), "Newsvane 1.50");
    if (!c.contentType.empty()) {
      // Tests the start only, because parameters such as a multipart boundary may follow the type.
      EXPECT_EQ(conn->GetHeaderField("Content-Type").rfind(c.contentType, 0), 0u)
          << conn->GetHeaderField("Content-Type");
    }
    ASSERT_EQ(conn->AttachmentCount(), static_cast<std::int16_t>(c.attachments.size()));
    // A new directory for each connection, so the second pass cannot read files saved by the
    // first.
    test::TempDir saved;
    conn->SetAttachmentDirectory(saved.Path().string());
    for (std::size_t i = 0; i < c.attachments.size(); ++i) {
      // Attachments are numbered from 1, while the vector starts at 0.
      const auto number = static_cast<std::int16_t>(i + 1);
      // Has to come before the name and size are read, as those getters describe the attachment
      // asked for here.
      ASSERT_TRUE(conn->GetAttachmentInfo(number));
      EXPECT_EQ(conn->AttFileName(), c.attachments[i].name);
      EXPECT_EQ(conn->AttFileSize(), static_cast<std::int32_t>(c.attachments[i].bytes.size()));
      ASSERT_TRUE(conn->SaveAttachment(number));
      EXPECT_EQ(saved.Read(c.attachments[i].name), c.attachments[i].bytes);
    }
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ConnServerPost, ::testing::ValuesIn(PostCases()),
                         [](const ::testing::TestParamInfo<PostCase>& info) { return info.param.name; });

TEST_F(ConnServer, WalksForwardAndBackAndPagesTheBenchGroup) {
  auto conn = Conn();
  ASSERT_TRUE(conn->SetNewsgroup("test.bench")) << conn->Response();
  const std::int32_t first = conn->FirstArticle();
  // Two pages of ten are read below, so the group needs enough articles to fill both.
  ASSERT_GE(conn->TotalArticles(), 30);
  EXPECT_EQ(conn->CurrentArticle(), first);
  ASSERT_TRUE(conn->NextArticle());
  const std::int32_t second = conn->CurrentArticle();
  EXPECT_GT(second, first);
  ASSERT_TRUE(conn->PreviousArticle());
  EXPECT_EQ(conn->CurrentArticle(), first);
  EXPECT_FALSE(conn->PreviousArticle());
  // Reaching the start of the group returns false without recording an error. A caller tells the
  // end from a failure by looking at Response.
  EXPECT_EQ(conn->Response(), "");

  const platform::TVariant page1 = conn->GetNextArticleHeaders(10);
  const platform::TVariant page2 = conn->GetNextArticleHeaders(10);
  ASSERT_EQ(page1.UpperBound(), 10);
  ASSERT_EQ(page2.UpperBound(), 10);
  EXPECT_EQ(page1.AsArray()[0].AsArray()[0].AsInt32(), first);
  // Row 9 is the last of the first page. The + 1 holds only while the group has no gaps in its
  // numbering around that point.
  EXPECT_EQ(page2.AsArray()[0].AsArray()[0].AsInt32(), page1.AsArray()[9].AsArray()[0].AsInt32() + 1);
  EXPECT_FALSE(page1.AsArray()[0].AsArray()[1].AsString().empty());
  // Ten rows fill 0 to 9, so index 10 is the empty closing element.
  EXPECT_TRUE(page2.AsArray()[10].IsEmpty());

  ASSERT_TRUE(conn->GetArticleHeaders());
  EXPECT_FALSE(conn->Subject().empty());
  ASSERT_TRUE(conn->UpdateGroupInfo());
  EXPECT_EQ(conn->FirstArticle(), first);
}

TEST_F(ConnServer, ReadsSavesAndReloadsTheGroupList) {
  test::TempDir dir;
  const std::string file = dir.File("groups.txt");
  std::vector<std::string> names;
  {
    auto conn = Conn();
    const platform::TVariant list = conn->NewsGroups();
    for (const auto& entry : list.AsArray()) {
      // Skips the empty closing element, so names.size() is the real number of groups.
      if (!entry.IsEmpty()) names.push_back(entry.AsString());
    }
    EXPECT_TRUE(list.AsArray().back().IsEmpty());
    ASSERT_TRUE(conn->SaveNewsgroupList(file)) << conn->Response();
  }
  for (const char* group : {"test.one", "test.two", "test.bench"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), group), names.end()) << group;
  }
  // The line that ends the server's LIST reply must not be taken for a group name.
  EXPECT_EQ(std::find(names.begin(), names.end(), "."), names.end());

  // Has no server set, so the names can come from the file alone; Connected is checked after they
  // are read.
  TConn offline;
  ASSERT_TRUE(offline.GetAllNewsgroups(file)) << offline.Response();
  const platform::TVariant reloaded = offline.NewsGroups();
  EXPECT_FALSE(offline.Connected());
  // The upper bound equals the number of names because of the closing element. The check also
  // keeps the indexes in the loop below within range.
  ASSERT_EQ(reloaded.UpperBound(), static_cast<std::int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(reloaded.AsArray()[i].AsString(), names[i]);
}

TEST_F(ConnServer, PostsAndReadsWithAuthenticationOnTheAuthenticatingPort) {
  const std::string authPort = Env("NNTP_AUTH_PORT");
  if (authPort.empty()) GTEST_SKIP() << "NNTP_AUTH_PORT not set";
  const std::string id = "<conn.auth." + UniqueTag() + "@newsvane.test>";
  {
    auto refused = Conn(authPort);
    EXPECT_FALSE(refused->SetNewsgroup("test.one"));
    // Compares the code alone, as the text after it is up to the server. 480 is the NNTP reply
    // that asks for authentication.
    EXPECT_EQ(refused->Response().substr(0, 3), "480");
  }
  // A new object, since the refused one still has the 480 in its Response. User name and password
  // are set before the first command is sent.
  auto conn = Conn(authPort);
  conn->SetUserName(Env("NNTP_USER"));
  conn->SetPassword(Env("NNTP_PASS"));
  conn->SetFromAddress("tester@newsvane.test");
  conn->SetGroups("test.one");
  conn->SetSubject("Conn authenticated " + id);
  conn->SetBodyText("posted after AUTHINFO");
  ASSERT_TRUE(conn->AddExtraHeader("Message-ID: " + id));
  // Posting comes before any group is selected, so it has to connect and authenticate by itself.
  ASSERT_TRUE(conn->PostArticle()) << conn->Response();
  ASSERT_TRUE(conn->SetNewsgroup("test.one")) << conn->Response();
  ASSERT_TRUE(conn->GetArticleByID(id)) << conn->Response();
  EXPECT_EQ(conn->BodyText(), "posted after AUTHINFO");
}

}  // namespace
}  // namespace nx
