/*
 * Checks how the newsgroup list turns text lines into entries and writes them back. Loading splits
 * the text into lines and makes an entry of each, even of a malformed one or the closing dot;
 * saving writes the entries in the same word order, so that a saved list loads back equal. The
 * tests go through memory streams and temporary files, and also cover file errors and indexes out
 * of range.
 */
#include "nntp/NewsGroupList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestHelpers.h"

namespace nx {
namespace {

const std::string ListAnswer = "comp.test 120 100 y\r\nmisc.empty 0 1 n\r\n.\r\n";

// Copies the entries out so that whole lists can be compared with ==.
std::vector<TnxNewsgroup> Entries(const TnxNewsGroupList& list) {
  std::vector<TnxNewsgroup> entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Items(i));
  return entries;
}

TnxNewsGroupList Loaded(const std::string& text) {
  TMemoryStream stream;
  stream.Assign(text);
  TnxNewsGroupList list;
  list.LoadFromStream(stream);
  return list;
}

using test::ReadFile;

// A line gives the name, the last number, the first number and the flag, but an entry starts with
// the first number: "comp.test 120 100 y" becomes {100, 120, 'y', "comp.test"}. A missing number
// is -1 and a missing flag is zero.
const std::vector<TnxNewsgroup> ListEntries = {
    {100, 120, 'y', "comp.test"}, {1, 0, 'n', "misc.empty"}, {-1, -1, '\0', "."}};

TEST(NewsGroupList, ALinesAnswerGivesOneEntryPerLineWithTheTerminator) {
  EXPECT_EQ(Entries(Loaded(ListAnswer)), ListEntries);
}

// A run of blanks separates like a single one, a tab does not separate, and only the first
// character of the flag word counts, so "yes" gives 'y'.
TEST(NewsGroupList, LinesOutsideTheFormatStillBecomeEntries) {
  const std::pair<std::string, TnxNewsgroup> cases[] = {
      {"", {-1, -1, '\0', ""}},
      {"only.name", {-1, -1, '\0', "only.name"}},
      {"g 5", {-1, 5, '\0', "g"}},
      {"g x 3 m", {3, -1, 'm', "g"}},
      {" lead 1 2 y", {1, -1, '2', ""}},  // every word shifts by one
      {"g   9   8   yes", {8, 9, 'y', "g"}},
      {"tab\tname 1 2 y", {2, 1, 'y', "tab\tname"}},
      {"g -1 -2 n", {-2, -1, 'n', "g"}},
  };
  for (const auto& [line, entry] : cases) EXPECT_EQ(TnxNewsGroupList::ParseLine(line), entry) << line;
}

// The "\n\r\n" is an LF ending b followed by a CR LF ending an empty line, so four entries result.
// The last line needs no line end.
TEST(NewsGroupList, LineEndsAreCrLfOrCrOrLfAndEmptyLinesCount) {
  const auto entries = Entries(Loaded("a 1 1 y\rb 2 2 y\n\r\nc 3 3 y"));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Name, "a");
  EXPECT_EQ(entries[1].Name, "b");
  EXPECT_EQ(entries[2].Name, "");
  EXPECT_EQ(entries[3].Name, "c");
  EXPECT_EQ(Loaded("").Count(), 0);
}

TEST(NewsGroupList, SavesExactLinesAndAFlaglessEntryWithABlank) {
  const test::TempDir dir;
  const std::string path = dir.File("grouplist.txt");
  Loaded(ListAnswer).SaveToFile(path);
  // The dot line ends in two blanks: the separator and the blank that stands for the missing flag.
  // Reading it back gives a zero flag again.
  EXPECT_EQ(ReadFile(path), "comp.test 120 100 y\r\nmisc.empty 0 1 n\r\n. -1 -1  \r\n");
  TnxNewsGroupList reloaded;
  reloaded.LoadFromFile(path);
  EXPECT_EQ(Entries(reloaded), ListEntries);
}

TEST(NewsGroupList, FlaglessEntriesInTheMiddleSurviveARoundTrip) {
  TnxNewsGroupList list;
  list.Add({1, 2, '\0', "first"});
  list.Add({3, 4, 'y', "second"});
  TMemoryStream stream;
  list.SaveToStream(stream);
  TnxNewsGroupList reloaded;
  reloaded.LoadFromStream(stream);
  EXPECT_EQ(Entries(reloaded), Entries(list));
}

// The length, 36, is passed because the text holds zero bytes that would otherwise cut it short.
TEST(NewsGroupList, FilesWithAZeroByteFlagAreReadToTheEnd) {
  const std::string text = std::string("early 5 1 \0\r\nlate 9 2 y\r\n. -1 -1 \0\r\n", 36);
  const std::vector<TnxNewsgroup> want = {{1, 5, '\0', "early"}, {2, 9, 'y', "late"}, {-1, -1, '\0', "."}};
  EXPECT_EQ(Entries(Loaded(text)), want);
}

TEST(NewsGroupList, AnEmptyListSavesAnEmptyFile) {
  const test::TempDir dir;
  const std::string path = dir.Write("grouplist.txt", "old content");
  TnxNewsGroupList().SaveToFile(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// The failed open must come before the old entries are dropped.
TEST(NewsGroupList, AMissingFileLeavesTheListAsItWas) {
  TnxNewsGroupList list = Loaded(ListAnswer);
  const test::TempDir dir;
  EXPECT_THROW(list.LoadFromFile(dir.File("missing.txt")), EFOpenError);
  EXPECT_EQ(Entries(list), ListEntries);
  EXPECT_THROW(list.SaveToFile("/no/such/dir/list.txt"), EFCreateError);
}

TEST(NewsGroupList, ItemsOutsideTheListRaise) {
  TnxNewsGroupList list = Loaded(ListAnswer);
  EXPECT_EQ(list.Items(2).Name, ".");
  EXPECT_THROW(list.Items(3), EListError);
  EXPECT_THROW(list.Items(-1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace nx
