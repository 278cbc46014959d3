#include "news/DateValue.h"

#include <optional>

#include "message/DateHeader.h"

namespace nx {

namespace {

// The automation date of 1970-01-01 00:00.
constexpr double UnixEpochDays = 25569;
constexpr double SecondsPerDay = 86400;

}  // namespace

platform::TVariant DateValue(std::string_view dateHeader) {
  const std::optional<std::int64_t> seconds = ParseDateHeader(dateHeader);
  if (!seconds) return {};
  return platform::TVariant(platform::TVariant::TDate{UnixEpochDays + static_cast<double>(*seconds) / SecondsPerDay});
}

}  // namespace nx
