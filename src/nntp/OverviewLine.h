#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nx {

// One line of an OVER (or XOVER) answer: the article number, then
// tab-separated fields in their fixed order (Subject, From, Date, Message-ID,
// References, byte count, line count, then any the server adds).
struct TOverviewLine {
  std::int32_t number = 0;
  // The fields up to the line count as header lines ("Subject: ...",
  // "From: ...", ..., "Bytes: 280", "Lines: 3"); empty ones are left out,
  // except the subject.
  std::vector<std::string> headers;
};

// The line read, or nothing when it does not start with an article number
// (decimal, 1 to 2^31-1) followed by a tab and the subject field.
std::optional<TOverviewLine> ParseOverviewLine(std::string_view line);

}  // namespace nx
