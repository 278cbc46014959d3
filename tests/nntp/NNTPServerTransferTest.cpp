// Posting, fetching and header batches end to end against the real news server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "NNTPServerFixture.h"
#include "nntp/NNTP.h"
#include "nntp/ReplyWords.h"

namespace nx {
namespace {

using test::NNTPServer;

// Every byte value, repeated, so that any transfer encoding is exercised fully.
std::string BinaryBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // 7 has no factor in common with 256, so each run of 256 bytes holds every value once. The i /
  // 256 term shifts each run by one: byte 0 is 0, byte 1 is 7 and byte 256 is 1, so the runs are
  // not copies of each other.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
  return bytes;
}

// A file attached to a post; it must come back byte for byte.
struct PostedFile {
  std::string fileName;
  std::string bytes;
};

PostedFile Binary(const std::string& fileName, std::size_t size) {
  return {fileName, BinaryBytes(size)};
}

// The body comes back with the empty line the encoder writes after it when
// parts or uuencoded blocks follow.
struct PostedCase {
  // Used as the test's name, in the subject and in the message identifier, so it must be letters
  // and digits without spaces.
  const char* name;
  TMsgEncoding encoding;
  std::vector<std::string> body;
  std::vector<std::string> returnedBody;
  std::vector<PostedFile> attachments;
};

// A message identifier no earlier run has used.
std::string UniqueID(const char* kind) {
  // The clock separates one run from the next, and the kind separates the cases within a run.
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  return "<nx-transfer-" + std::string(kind) + "-" + std::to_string(ticks) + "@newsvane.test>";
}

// Fills in all that ExpectSameArticle later compares, so a field changed here must be changed
// there too.
void Compose(TnxArticle& article, const PostedCase& c, const std::string& id) {
  article.Sender().SetName("Transfer Test");
  article.Sender().SetAddress("transfer@newsvane.test");
  article.SetNewsGroups("test.one");
  article.SetSubject(std::string("Round trip: ") + c.name);
  // Giving the identifier in advance lets the reader ask for exactly this article after the post.
  article.Headers().push_back("Message-ID: " + id);
  article.SetEncoding(c.encoding);
  article.Body() = c.body;
  for (const PostedFile& file : c.attachments) {
    auto item = std::make_unique<TnxAttItem>();
    item->SetFileName(file.fileName);
    item->Data().Assign(file.bytes);
    // The list takes ownership, so item must not be used after this line.
    article.Attachments().Add(std::move(item));
  }
}

void ExpectSameArticle(const TnxArticle& fetched, const PostedCase& c, const std::string& id) {
  EXPECT_EQ(fetched.MessageID(), id);
  EXPECT_EQ(fetched.Subject(), std::string("Round trip: ") + c.name);
  EXPECT_EQ(fetched.Sender().Name(), "Transfer Test");
  EXPECT_EQ(fetched.Sender().Address(), "transfer@newsvane.test");
  EXPECT_EQ(fetched.NewsGroups(), "test.one");
  EXPECT_EQ(fetched.Body(), c.returnedBody);
  // The loop indexes the fetched list by the posted count, so a different count has to stop here.
  // ASSERT leaves this function but not the test that called it.
  ASSERT_EQ(fetched.Attachments().Count(), static_cast<int>(c.attachments.size()));
  for (std::size_t i = 0; i < c.attachments.size(); ++i) {
    const TnxAttItem& item = fetched.Attachments().Items(static_cast<int>(i));
    EXPECT_EQ(item.FileName(), c.attachments[i].fileName);
    // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not up to 70000 raw
    // bytes.
    EXPECT_TRUE(item.Data().View() == c.attachments[i].bytes) << item.FileName();
  }
}

// The article's number in test.one, from the server's "Xref" line.
std::int32_t NumberInTestOne(const TnxArticle& article) {
  const std::string xref = GetHeaderValue(article.Headers(), "Xref");
  const auto at = xref.find("test.one:");
  // -1 makes the caller's check for a positive number fail, and that check prints the Xref line.
  if (at == std::string::npos) return -1;
  // "test.one:" is 9 characters long. From "host test.one:42 test.two:7" the rest is "42
  // test.two:7", whose first word gives 42.
  return ReplyNumber(xref.substr(at + 9), 0);
}

class NNTPServerRoundTrip : public NNTPServer, public testing::WithParamInterface<PostedCase> {};

TEST_P(NNTPServerRoundTrip, APostedArticleComesBackByIdentifierAndByNumber) {
  const PostedCase& c = GetParam();
  const std::string id = UniqueID(c.name);
  TnxArticle posted;
  Compose(posted, c, id);
  {
    // The poster is gone before the reader starts, so the article must come from the server over a
    // new connection.
    auto poster = Client();
    poster->SetArticle(&posted);
    poster->Post();
    EXPECT_EQ(poster->LastReply.substr(0, 4), "240 ");
  }
  auto reader = Client();
  TnxArticle fetched;
  reader->SetArticle(&fetched);
  // No group has been selected yet, so nothing earlier has opened the connection that the fetch by
  // identifier needs.
  reader->EnsureConnected();
  reader->RetrieveArticle(id);
  ExpectSameArticle(fetched, c, id);
  const std::int32_t number = NumberInTestOne(fetched);
  ASSERT_GT(number, 0) << GetHeaderValue(fetched.Headers(), "Xref");

  // Spoils the article so that the second fetch has to fill it again. Otherwise the result of the
  // first fetch could pass the second comparison.
  fetched.SetSubject("overwritten");
  // Article numbers count within a group, so the group must be selected before the fetch by
  // number.
  reader->SetNewsGroup("test.one");
  reader->RetrieveArticleByNumber(number);
  EXPECT_EQ(reader->CurrentNumber(), number);
  ExpectSameArticle(fetched, c, id);
}

// Lines with a leading dot matter because a line with a single dot ends a message on the wire, and
// such lines travel with an extra dot that must be removed again. The third case has no body at
// all and must not gain an empty line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NNTPServerRoundTrip,
    testing::Values(
        PostedCase{"Plain",
                   meMIME,
                   {"A plain line", ".a line with a leading dot", "..and two", "", "last"},
                   {"A plain line", ".a line with a leading dot", "..and two", "", "last"},
                   {}},
        PostedCase{"MimeAttachments",
                   meMIME,
                   {"Two files follow."},
                   {"Two files follow.", ""},
                   {Binary("data.bin", 70000),
                    {"notes.txt", "line one\r\n.line two\r\n"}}},
        PostedCase{"AttachmentOnly", meMIME, {}, {}, {Binary("only.bin", 3000)}},
        PostedCase{"UUEncoded",
                   meUU,
                   {"See the file.", ".dot line"},
                   {"See the file.", ".dot line", ""},
                   {Binary("picture.gif", 20000)}}),
    [](const testing::TestParamInfo<PostedCase>& info) { return info.param.name; });

TEST_F(NNTPServer, PagesThroughTheBenchGroupInBatchesOfAHundred) {
  auto client = Client();
  int lastEvents = 0;
  std::vector<std::int32_t> events;
  client->OnLastHeaderRetrieved = [&](TskSocket&) { ++lastEvents; };
  client->OnNextHeaderRetrieved = [&](TskSocket&, std::int32_t num) { events.push_back(num); };
  client->SetNewsGroup("test.bench");
  const std::int32_t first = client->FirstNumber();
  const std::int32_t count = client->ArticleCount();
  ASSERT_GE(count, 1000);
  std::vector<std::int32_t> numbers;
  int batches = 0;
  while (lastEvents == 0) {
    // The event numbers start again at 0 with each batch, so the list is emptied to match the new
    // records one to one.
    events.clear();
    client->RetrieveNextHeaders(100, false);
    ++batches;
    const TnxNgInfoList& list = client->HeaderList();
    ASSERT_EQ(static_cast<std::int32_t>(events.size()), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      const TnxNgInfoItem& record = list.Items(i);
      EXPECT_EQ(events[static_cast<std::size_t>(i)], i);
      EXPECT_FALSE(GetHeaderValue(record, "Subject").empty()) << record.ArticleNumber;
      // Each record keeps the closing dot line as its last entry.
      EXPECT_EQ(record.back(), ".");
      numbers.push_back(record.ArticleNumber);
    }
    // Only the batch that fires the end event may be short; one before it with fewer than 100
    // records would have lost articles.
    if (lastEvents == 0) {
      ASSERT_EQ(list.Count(), 100);
    }
    EXPECT_EQ(client->BatchPosition(), numbers.back());
    // Keeps a missing end event from looping forever. 1050 articles need 11 batches, and 1000 may
    // use an empty eleventh one to find the end.
    ASSERT_LE(batches, count / 100 + 1);
  }
  ASSERT_EQ(static_cast<std::int32_t>(numbers.size()), count);
  // With the size check above, this proves that no article is skipped or repeated where one batch
  // meets the next.
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], first + static_cast<std::int32_t>(i));
  client->RetrieveNextHeaders(100, false);
  EXPECT_EQ(client->HeaderList().Count(), 0);
  // A batch asked for past the end is empty, raises no error and fires the end event once more.
  EXPECT_EQ(lastEvents, 2);
}

}  // namespace
}  // namespace nx
