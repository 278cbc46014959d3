// End to end against the real news server that ./test starts on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "NNTPServerFixture.h"
#include "nntp/NNTP.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"
#include "TempDir.h"

namespace nx {
namespace {

using test::Env;
using test::MessageOf;
using test::NNTPServer;
using test::ReadFile;

TEST_F(NNTPServer, SelectsGroupsAndWalksTheBenchGroup) {
  auto client = Client();
  client->SetNewsGroup("test.bench");
  const std::int32_t first = client->FirstNumber();
  const std::int32_t last = client->LastNumber();
  EXPECT_GE(client->ArticleCount(), 1000);
  // The group has no holes, which is what lets the walk below expect each move to add exactly 1.
  EXPECT_EQ(last - first + 1, client->ArticleCount());
  EXPECT_EQ(client->CurrentNumber(), first);
  int moves = 0;
  while (client->MoveNext()) {
    ++moves;
    // ASSERT stops at the first wrong number instead of reporting every later article as well.
    ASSERT_EQ(client->CurrentNumber(), first + moves);
  }
  // N articles take N - 1 moves. The final MoveNext returns false and leaves the client on the
  // last article, which the step back to last - 1 relies on.
  EXPECT_EQ(moves, last - first);
  EXPECT_TRUE(client->MovePrevious());
  EXPECT_EQ(client->CurrentNumber(), last - 1);
  client->SelectArticle(first);
  EXPECT_FALSE(client->MovePrevious());
  // Asks the server itself, to show that the failed move left its position unchanged too and not
  // just the client's counter.
  EXPECT_EQ(client->QueryCurrentArticle(), first);
  EXPECT_EQ(MessageOf<EServerError>([&] { client->SelectArticle(last + 1); }).substr(0, 4), "423 ");
  EXPECT_EQ(MessageOf<EServerError>([&] { client->SetNewsGroup("test.no-such-group"); }).substr(0, 4), "411 ");
  // The refused selection must not replace the name of the group still in use.
  EXPECT_EQ(client->NewsGroup(), "test.bench");
  client->SetNewsGroup("test.empty");
  EXPECT_EQ(client->ArticleCount(), 0);
}

TEST_F(NNTPServer, ListsGroupsAndTheSavedListReadsBack) {
  auto client = Client();
  client->RetrieveNewsGroupList();
  const TnxNewsGroupList& list = client->GroupList();
  ASSERT_GE(list.Count(), 5006);
  std::map<std::string, TnxNewsgroup> byName;
  // Copies the records by name, so the checks below do not depend on the order in which the server
  // lists its groups.
  for (int i = 0; i < list.Count(); ++i) byName[list.Items(i).Name] = list.Items(i);
  EXPECT_EQ(byName.at("test.one").PostingFlag, 'y');
  EXPECT_EQ(byName.at("test.moderated").PostingFlag, 'm');
  EXPECT_EQ(byName.at("test.nopost").PostingFlag, 'n');
  EXPECT_EQ(byName.count("bench.group.5000"), 1u);
  EXPECT_GE(byName.at("test.bench").Last, byName.at("test.bench").First + 999);
  // The line with a single dot that ends the reply is kept as the last record, with -1 for both
  // numbers and no posting flag.
  EXPECT_EQ(list.Items(list.Count() - 1), (TnxNewsgroup{-1, -1, '\0', "."}));

  const test::TempDir dir;
  const std::string path = dir.File("groups.txt");
  client->SaveGroupList(path);
  // This client gets no Server, so the list can come from nowhere but the file.
  TnxNNTP offline;
  offline.LoadGroupList(path);
  ASSERT_EQ(offline.GroupList().Count(), list.Count());
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(offline.GroupList().Items(i), list.Items(i)) << i;
  std::filesystem::remove(path);
}

TEST_F(NNTPServer, TheAuthPortWantsCredentials) {
  {
    auto client = Client(true);
    EXPECT_EQ(MessageOf<EServerError>([&] { client->SetNewsGroup("test.one"); }).substr(0, 4), "480 ");
  }
  {
    auto client = Client(true);
    client->Username = Env("NNTP_USER");
    client->Password = "not-the-password";
    // The rejected login raises nothing by itself; the error seen here is the server's 480 to the
    // GROUP command that follows it.
    EXPECT_EQ(MessageOf<EServerError>([&] { client->SetNewsGroup("test.one"); }).substr(0, 4), "480 ");
  }
  {
    auto client = Client(true);
    client->Username = Env("NNTP_USER");
    client->Password = Env("NNTP_PASS");
    client->SetNewsGroup("test.bench");
    EXPECT_TRUE(client->MoveNext());
    client->RetrieveNewsGroupList();
    EXPECT_GE(client->GroupList().Count(), 5006);
  }
}

TEST_F(NNTPServer, TheSessionLogRecordsTheDialogueWithoutThePassword) {
  const test::TempDir dir;
  const std::string path = dir.File("session.log");
  const std::string password = Env("NNTP_PASS");
  {
    // The block ends the client's life before the log is read, since QUIT and its 205 reply are
    // written when the client goes away.
    auto client = Client(true);
    client->LogFileName = path;
    client->Username = Env("NNTP_USER");
    client->Password = password;
    client->SetNewsGroup("test.bench");
    client->SelectArticle(client->FirstNumber());
  }
  const std::string log = ReadFile(path);
  std::vector<std::string> lines;
  // Splits the log at CRLF. A last line without its line end fails the test instead of being
  // dropped.
  for (std::size_t at = 0; at < log.size();) {
    const auto end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  // The greeting is one line, and five commands with one reply each make the other ten.
  ASSERT_EQ(lines.size(), 11u) << log;
  EXPECT_EQ(lines[0].substr(0, 4), "200 ");
  EXPECT_EQ(lines[1], "AUTHINFO USER " + Env("NNTP_USER"));
  EXPECT_EQ(lines[2].substr(0, 4), "381 ");
  // The command is logged without its argument. The search through the whole log below also covers
  // every other line.
  EXPECT_EQ(lines[3], "AUTHINFO PASS");
  EXPECT_EQ(lines[4].substr(0, 4), "281 ");
  EXPECT_EQ(lines[5], "GROUP test.bench");
  EXPECT_EQ(lines[6].substr(0, 4), "211 ");
  EXPECT_EQ(lines[7].substr(0, 5), "STAT ");
  EXPECT_EQ(lines[8].substr(0, 4), "223 ");
  EXPECT_EQ(lines[9], "QUIT");
  EXPECT_EQ(lines[10].substr(0, 4), "205 ");
  EXPECT_EQ(log.find(password), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace nx
