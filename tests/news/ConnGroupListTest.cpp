/*
 * Checks how TConn obtains, saves and reloads the list of newsgroups, and what its constructor
 * does when the socket library is gone. A scripted server hands out three groups, the connection
 * writes them to a file, and a second object that never connects reads that file back. Failed file
 * operations return false and leave their reason in Response, while the constructor throws.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ConnTestSupport.h"
#include "TempDir.h"
#include "core/Exception.h"
#include "socket/Winsock.h"
#include "TestHelpers.h"

namespace nx {
namespace {

using test::ConnSession;

// Greets and answers LIST with three groups.
void ListingThreeGroups(ConnSession& s) {
  s.Greeted().Expect("LIST").Reply("215 list follows").Reply("comp.test 120 100 y").Reply("misc.empty 0 1 n")
      .Reply("test.one 25 1 y").Reply(".").Expect("QUIT").Reply("205 bye");
  s.Start();
}

TEST(ConnGroupListFile, SavedListReloadsWithoutTheServer) {
  test::TempDir dir;
  const std::string file = dir.File("groups.txt");
  ConnSession s;
  ListingThreeGroups(s);
  ASSERT_TRUE(s.conn->GetAllNewsgroups(""));
  ASSERT_TRUE(s.conn->SaveNewsgroupList(file));
  // The script answers a single LIST, so both the save and this read have to work from the list
  // fetched above.
  const platform::TVariant names = s.conn->NewsGroups();
  EXPECT_TRUE(s.End().empty());

  TConn offline;
  ASSERT_TRUE(offline.GetAllNewsgroups(file)) << offline.Response();
  EXPECT_EQ(offline.NewsGroups(), names);
  // Three names give an upper bound of 3, not 2, because an empty element follows the last name.
  EXPECT_EQ(names.UpperBound(), 3);
  EXPECT_FALSE(offline.Connected());
}

TEST(ConnGroupListFile, AMissingFileIsRecordedAndLeavesTheListAsItWas) {
  test::TempDir dir;
  const std::string missing = dir.File("missing.txt");
  ConnSession s;
  ListingThreeGroups(s);
  // Fetches the list through the one scripted LIST; the comparison after the failed load must
  // therefore find the list still held.
  const platform::TVariant names = s.conn->NewsGroups();
  EXPECT_FALSE(s.conn->GetAllNewsgroups(missing));
  EXPECT_EQ(s.conn->Response(), "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(s.conn->NewsGroups(), names);
  EXPECT_TRUE(s.End().empty());
}

TEST(ConnGroupListFile, AnEmptyListSavesAnEmptyFileAndAFileThatCannotBeCreatedIsRecorded) {
  test::TempDir dir;
  TConn conn;
  ASSERT_TRUE(conn.SaveNewsgroupList(dir.File("empty.txt")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(dir.File("empty.txt")), 0u);
  // The parent directories do not exist, so creation fails whatever rights the test runs with.
  const std::string unwritable = dir.File("no/such/dir.txt");
  EXPECT_FALSE(conn.SaveNewsgroupList(unwritable));
  EXPECT_EQ(conn.Response(), "Cannot create file \"" + unwritable + "\". No such file or directory");
}

TEST(ConnCreation, FailsWhenTheSocketLibraryCannotBeLoaded) {
  test::TempDir dir;
  // A binding that loaded its library once, which is gone when the object is made.
  const std::string library = dir.File("libnx-socket-copy.so");
  // Any loadable library will do. A copy is used so that deleting it leaves the system's own file
  // alone.
  const std::filesystem::path original = "/lib/x86_64-linux-gnu/libm.so.6";
  if (!std::filesystem::exists(original)) GTEST_SKIP() << "no " << original << " to copy";
  std::filesystem::copy_file(original, library);
  TskWinsock binding(library);
  // Unloading comes before the removal, so the constructor below has to load again from a path
  // that no longer exists.
  binding.UnloadSocketLibrary();
  std::filesystem::remove(library);
  EXPECT_EQ(test::MessageOf<Exception>([&] { TConn conn(binding); }), "Winsock not found");
}

}  // namespace
}  // namespace nx
