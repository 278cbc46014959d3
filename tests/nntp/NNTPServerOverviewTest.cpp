// Header batches from the real server's overview against the HEAD and NEXT
// walk on the same groups: every observable result must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NNTPServerFixture.h"
#include "socket/SocketExceptions.h"

namespace nx {
namespace {

// The result of step as text, or the text of the server's refusal.
template <class Step>
std::string Outcome(Step&& step) {
  try {
    return std::to_string(step());
  } catch (const EServerError& error) {
    // A refusal becomes part of the transcript, so both clients must be refused with the same
    // words. Other exceptions pass through, since they are not results to compare.
    return error.what();
  }
}

std::string ServerCurrent(TnxNNTP& client) {
  return Outcome([&] { return client.QueryCurrentArticle(); });
}

// What one batch shows: the records (number and subject), the counters, the
// server's current article and the end-of-group events so far.
std::string Batch(TnxNNTP& client, std::int32_t count, const int& lastEvents) {
  client.RetrieveNextHeaders(count, false);
  std::string seen = std::to_string(client.HeaderList().Count()) + " records:";
  for (int i = 0; i < client.HeaderList().Count(); ++i) {
    const TnxNgInfoItem& record = client.HeaderList().Items(i);
    seen += " " + std::to_string(record.ArticleNumber) + "=" + GetHeaderValue(record, "Subject") + ";";
  }
  // lastEvents is a reference and is read here, after the retrieval, so an event fired during this
  // very batch is already counted. Passed by value it would lag one batch behind.
  return seen + " batch " + std::to_string(client.BatchPosition()) + " first " + std::to_string(client.FirstNumber()) +
         " current " + std::to_string(client.CurrentNumber()) + " server " + ServerCurrent(client) + " ends " +
         std::to_string(lastEvents);
}

// TestName indexes its table of names with these values, so a new walk needs its name at the same
// position there.
enum class Walk { PagesToTheEnd, MovesAndReselects, Cancel };

std::vector<std::string> Transcript(TnxNNTP& client, const std::string& group, Walk walk) {
  std::vector<std::string> seen;
  int lastEvents = 0;
  client.OnLastHeaderRetrieved = [&](TskSocket&) { ++lastEvents; };
  client.SetNewsGroup(group);
  switch (walk) {
    case Walk::PagesToTheEnd:
      // The empty page that ends the loop is recorded as well. The extra batch after the loop
      // shows what asking again past the end gives, so 25 records make five entries: 10, 10, 5, 0,
      // 0.
      do {
        seen.push_back(Batch(client, 10, lastEvents));
      } while (client.HeaderList().Count() != 0);
      seen.push_back(Batch(client, 10, lastEvents));
      break;
    case Walk::MovesAndReselects:
      seen.push_back(Batch(client, 10, lastEvents));
      // MoveNext returns a bool, which Outcome writes as 1 or 0, or as the server's text when the
      // move is refused.
      seen.push_back("moved " + Outcome([&] { return client.MoveNext(); }) + " to " + ServerCurrent(client));
      seen.push_back(Batch(client, 10, lastEvents));
      // Selecting the current name again sends nothing, so the walk goes through another group to
      // force a real reselection. test.empty needs test.one as its detour.
      client.SetNewsGroup(group == "test.empty" ? "test.one" : "test.empty");
      client.SetNewsGroup(group);
      seen.push_back(Batch(client, 7, lastEvents));
      break;
    case Walk::Cancel:
      seen.push_back(Batch(client, 10, lastEvents));
      client.OnNextHeaderRetrieved = [](TskSocket& sender, std::int32_t num) {
        // The number counts from 0 within the batch, so the cancel comes at the third record. An
        // empty group never gets that far, and its second batch is recorded as an ordinary one.
        if (num == 2) sender.Cancel();
      };
      try {
        seen.push_back(Batch(client, 10, lastEvents));
      } catch (const ECanceledError& error) {
        seen.push_back(std::string(error.what()) + " after " + std::to_string(client.HeaderList().Count()) +
                       " records, batch " + std::to_string(client.BatchPosition()) + ", connected " +
                       std::to_string(client.Connected()));
      }
      break;
  }
  return seen;
}

// "holesCancel" for test.holes and Walk::Cancel.
std::string TestName(const std::string& group, Walk walk) {
  // The order must follow the enumerators of Walk.
  static const char* const walks[] = {"PagesToTheEnd", "MovesAndReselects", "Cancel"};
  // For "test.holes" the dot is at 4 and the name starts at 5. The prefix has to go because a test
  // name may not contain a dot.
  return group.substr(group.find('.') + 1) + walks[static_cast<int>(walk)];
}

class NNTPServerOverview : public test::NNTPServer,
                           public testing::WithParamInterface<std::tuple<const char*, Walk>> {};

TEST_P(NNTPServerOverview, BatchesMatchTheWalk) {
  const auto [group, walk] = GetParam();
  auto walking = Client();
  // Each client has its own connection, so the current article the server keeps for one cannot
  // disturb the other.
  auto overview = Client();
  overview->UseOverview = true;
  const std::vector<std::string> expected = Transcript(*walking, group, walk);
  EXPECT_EQ(Transcript(*overview, group, walk), expected);
  // Two transcripts that are wrong in the same way would still be equal, so this group's contents
  // are also checked against fixed values.
  if (std::string(group) == "test.holes" && walk == Walk::PagesToTheEnd) {
    // 31 numbers, six of them gone (the first two among them): pages of 10, 10, 5, then nothing.
    ASSERT_EQ(expected.size(), 5U);
    for (const auto& [page, records] : {std::pair{0, "10 records: 3="}, {1, "10 records:"}, {2, "5 records:"},
                                        {3, "0 records:"}, {4, "0 records:"}}) {
      // rfind from position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(expected[page].rfind(records, 0), 0U) << expected[page];
    }
    EXPECT_NE(expected[0].find(" first 3 "), std::string::npos) << expected[0];
    EXPECT_NE(expected[0].find("=Café numéro 5;"), std::string::npos) << expected[0];
    // "=?" opens an encoded word in a header, so finding it would mean a subject was left
    // undecoded.
    EXPECT_EQ(expected[0].find("=?"), std::string::npos) << expected[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, NNTPServerOverview,
                         testing::Combine(testing::Values("test.holes", "test.empty", "test.bench"),
                                          testing::Values(Walk::PagesToTheEnd, Walk::MovesAndReselects, Walk::Cancel)),
                         [](const auto& info) { return TestName(std::get<0>(info.param), std::get<1>(info.param)); });

}  // namespace
}  // namespace nx
