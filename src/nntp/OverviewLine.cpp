#include "nntp/OverviewLine.h"

#include <array>
#include <limits>

namespace nx {

namespace {

// The fields that open every overview line after the number, in their fixed
// order, by the header names the records give them: five header fields, then
// the server's byte and line counts.
constexpr std::array<std::string_view, 7> FieldHeaders = {"Subject",    "From",  "Date", "Message-ID",
                                                          "References", "Bytes", "Lines"};

bool TakeNumber(std::string_view digits, std::int32_t& number) {
  if (digits.empty() || digits.size() > 10) return false;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > std::numeric_limits<std::int32_t>::max()) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

std::optional<TOverviewLine> ParseOverviewLine(std::string_view line) {
  std::size_t tab = line.find('\t');
  TOverviewLine parsed;
  if (tab == std::string_view::npos || !TakeNumber(line.substr(0, tab), parsed.number)) return std::nullopt;
  for (const std::string_view name : FieldHeaders) {
    if (tab == std::string_view::npos) break;
    const std::size_t start = tab + 1;
    tab = line.find('\t', start);
    const std::string_view value = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    // The subject stays even when empty: a record always answers for it.
    if (value.empty() && name != "Subject") continue;
    std::string header(name);
    header += ": ";
    header += value;
    parsed.headers.push_back(std::move(header));
  }
  return parsed;
}

}  // namespace nx
