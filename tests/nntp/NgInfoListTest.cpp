/*
 * Checks that the header list takes over records handed to it, returns them by index in the order
 * added, and raises for an index outside the list, also after clearing.
 */
#include "nntp/NgInfoList.h"

#include <gtest/gtest.h>

#include "nntp/NNTP.h"

namespace nx {
namespace {

TEST(NgInfoList, OwnsItsRecordsInOrderWithTheirHeaderLines) {
  TnxNgInfoList list;
  // Numbers 7 and 9 differ from the indexes 0 and 1, so a mix-up of the two would show.
  for (std::int32_t number : {7, 9}) {
    auto record = std::make_unique<TnxNgInfoItem>();
    record->ArticleNumber = number;
    record->push_back("Subject: article " + std::to_string(number));
    record->push_back(".");
    list.Add(std::move(record));
  }
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).ArticleNumber, 7);
  EXPECT_EQ(list.Items(1).ArticleNumber, 9);
  EXPECT_EQ(list.Items(0).front(), "Subject: article 7");
  EXPECT_EQ(list.Items(1).back(), ".");
  EXPECT_THROW(list.Items(2), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.Items(0), EListError);
}

// A position of -1 stands for no batch so far.
TEST(NgInfoList, TheClientStartsWithEmptyLists) {
  TnxNNTP client;
  EXPECT_EQ(client.HeaderList().Count(), 0);
  EXPECT_EQ(client.GroupList().Count(), 0);
  EXPECT_EQ(client.BatchPosition(), -1);
}

}  // namespace
}  // namespace nx
