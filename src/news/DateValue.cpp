#include "news/DateValue.h"

#include <optional>

#include "message/DateHeader.h"

namespace nx {

namespace {

// The automation date of 1970-01-01 00:00.
constexpr double UnixEpochDays = 25569;
constexpr double SecondsPerDay = 86400;
// The automation date of 10000-01-01 00:00, past the last one scripts and
// hosts can read (years before 1900 are not read at all).
constexpr double EndOfAutomationDays = 2958466;

}  // namespace

platform::TVariant DateValue(std::string_view dateHeader) {
  const std::optional<std::int64_t> seconds = ParseDateHeader(dateHeader);
  if (!seconds) return {};
  const double days = UnixEpochDays + static_cast<double>(*seconds) / SecondsPerDay;
  if (days >= EndOfAutomationDays) return {};
  return platform::TVariant(platform::TVariant::TDate{days});
}

}  // namespace nx
