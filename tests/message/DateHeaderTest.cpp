#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "message/DateHeader.h"

namespace nx {
namespace {

// Expected moments are what Python's email.utils.parsedate_to_datetime gives
// (a time without a zone taken as UTC); the script-host suite compares the
// two live over the news server.
struct DateCase {
  const char* text;
  std::int64_t seconds;
};

TEST(DateHeader, ReadsRfc5322AndTheObsoleteFormsOfNews) {
  for (const auto& [text, seconds] : {
           DateCase{"Tue, 1 Dec 2026 10:00:00 +0000", 1796119200},
           {"Tue, 01 Dec 2026 10:00:00 +0100", 1796115600},
           {"1 Dec 2026 10:00:00 -0530", 1796139000},
           {"Tue, 1 Dec 2026 10:00 GMT", 1796119200},
           {"Tue, 1 Dec 26 10:00:00 UT", 1796119200},
           {"Wed, 9 Jun 99 23:59:59 EST", 928990799},
           {"Mon, 2 Mar 1998 08:15:00 PDT", 888851700},
           {"Mon, 2 Mar 1998 08:15:00 CDT", 888844500},
           {"Sun, 29 Feb 2004 12:00:00 -0000", 1078056000},
           {"Thu, 5 Jan 2006 01:02:03 Z", 1136422923},
           {"Thu, 5 Jan 2006 01:02:03 A", 1136422923},
           {"  Thu,   5  Jan   2006   01:02:03   +0200  ", 1136415723},
           {"Thu, 5 Jan 2006 01:02:03 +0200 (CEST)", 1136415723},
           {"thu, 5 jan 2006 01:02:03 gmt", 1136422923},
           {"Thu 5 Jan 2006 01:02:03 GMT", 1136422923},
           {"Thu, 5 Jan 2006 1:02:03 MST", 1136448123},
           // Comments and folds where the grammar allows blanks, which Python's reader does not take.
           {"(sent) Thu, (day) 5 Jan (month) 2006 01 : 02 : 03 (nested (one)) +0200", 1136415723},
           {"Thu,\r\n 5 Jan 2006 01:02:03 +0200", 1136415723},
           // Three-digit years count from 1900; a leap second is the next minute's first.
           {"5 Jan 106 01:02:03 +0000", 1136422923},
           {"31 Dec 2016 23:59:60 +0000", 1483228800},
       }) {
    EXPECT_EQ(ParseDateHeader(text), std::optional<std::int64_t>(seconds)) << text;
  }
}

TEST(DateHeader, TwoDigitYearsBelowFiftyAreThisCenturys) {
  EXPECT_EQ(ParseDateHeader("1 Jan 49 00:00:00 +0000"), ParseDateHeader("1 Jan 2049 00:00:00 +0000"));
  EXPECT_EQ(ParseDateHeader("1 Jan 50 00:00:00 +0000"), ParseDateHeader("1 Jan 1950 00:00:00 +0000"));
}

TEST(DateHeader, AnythingElseIsNoDate) {
  for (const char* text : {
           "", "   ", "(only a comment)", "yesterday",
           "Thu, 5 Jan 2006 01:02:03",          // no zone: local time of somewhere
           "Thu, 5 Jan 2006 01:02:03 CET",      // a zone name not known for certain
           "Thu, 5 Jan 2006 01:02:03 J",        // J is no zone
           "Thu, 5 Jan 2006 01:02:03 +02",      // short offset
           "Thu, 5 Jan 2006 01:02:03 +2400", "Thu, 5 Jan 2006 01:02:03 +0160",
           "Thu, 5 Jan 2006 01:02:03 +0000 GMT",  // more after the zone
           "Thu, 5 Jan 2006 01:02:03 +0000 (open comment",
           "Thursday, 5 Jan 2006 01:02:03 +0000", "Thu, 5 January 2006 01:02:03 +0000",
           "Thu Jan  5 01:02:03 2006",           // ctime
           "2006-01-05T01:02:03Z",               // ISO 8601
           "Thu, 30 Feb 2006 01:02:03 +0000", "Thu, 0 Jan 2006 01:02:03 +0000", "Thu, 29 Feb 2100 00:00:00 +0000",
           "Thu, 5 Jan 1899 01:02:03 +0000", "Thu, 5 Jan 20066 01:02:03 +0000", "Thu, 5 Jan 6 01:02:03 +0000",
           "Thu, 5 Jan 2006 24:00:00 +0000", "Thu, 5 Jan 2006 01:60:00 +0000", "Thu, 5 Jan 2006 01:02:61 +0000",
           "Thu, 5 Jan 2006 01:2:03 +0000", "Thu, 5 Jan 2006 01 +0000", "Thu, 5 Jan 2006 01:02:03 +0000\x01",
           "Thu, 5 Jan 2006 01:02:03.5 +0000", "Xyz, 5 Jan 2006 01:02:03 +0000",
       }) {
    EXPECT_EQ(ParseDateHeader(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace nx
