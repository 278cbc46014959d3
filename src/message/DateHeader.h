#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nx {

// The moment a Date header names, in seconds since 1970-01-01 00:00 UTC.
// Reads RFC 5322 dates and the obsolete forms news still carries: an optional
// weekday (with or without its comma), two-, three- and four-digit years,
// missing seconds, comments and extra blanks anywhere, numeric zones and the
// named ones (UT, UTC, GMT, the US zones, military letters, which like
// "-0000" say the time is UTC). Nothing for any other text, for a date that
// does not exist, for a year before 1900 and for a time without a zone or
// with a zone name it cannot place: no answer rather than a wrong one.
std::optional<std::int64_t> ParseDateHeader(std::string_view text);

}  // namespace nx
