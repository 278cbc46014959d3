#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nntp/OverviewLine.h"

namespace nx {
namespace {

struct ReadCase {
  const char* name;
  std::string line;
  std::int32_t number;
  std::vector<std::string> headers;
};

class OverviewLineRead : public testing::TestWithParam<ReadCase> {};

TEST_P(OverviewLineRead, GivesTheNumberAndTheHeaderFields) {
  const std::optional<TOverviewLine> row = ParseOverviewLine(GetParam().line);
  // Must stop the test here, since reading an empty optional is undefined.
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->number, GetParam().number);
  EXPECT_EQ(row->headers, GetParam().headers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverviewLineRead,
    testing::Values(
        ReadCase{"AllFieldsAndExtras",
                 "12\tHello =?UTF-8?Q?w=C3=B6rld?=\tAnn <ann@x>\tTue, 1 Dec 2026 10:00:00 GMT\t<12@x>\t<1@x> <5@x>"
                 "\t280\t3\tXref: host g:12",
                 12,
                 {"Subject: Hello =?UTF-8?Q?w=C3=B6rld?=", "From: Ann <ann@x>", "Date: Tue, 1 Dec 2026 10:00:00 GMT",
                  "Message-ID: <12@x>", "References: <1@x> <5@x>", "Bytes: 280", "Lines: 3"}},
        ReadCase{"EmptyFieldsLeftOutButTheSubject", "7\t\tAnn <ann@x>\t\t<7@x>\t\t\t1", 7,
                 {"Subject: ", "From: Ann <ann@x>", "Message-ID: <7@x>", "Lines: 1"}},
        ReadCase{"SubjectAlone", "2147483647\tLast one", 2147483647, {"Subject: Last one"}},
        ReadCase{"BlanksKeptInsideTheSubject", "3\t  two  blanks  \t", 3, {"Subject:   two  blanks  "}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The number must be plain digits from 1 to 2147483647, so 2147483648 fails by one, and a sign or
// a leading blank fails too.
TEST(OverviewLine, ALineWithoutANumberAndASubjectFieldIsNotRead) {
  for (const char* line : {"", "12", "12 Subject\tFrom", "\tSubject", "x12\tSubject", "-3\tSubject", "0\tSubject",
                           "+4\tSubject", "2147483648\tSubject", "99999999999\tSubject", " 5\tSubject"}) {
    EXPECT_FALSE(ParseOverviewLine(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace nx
