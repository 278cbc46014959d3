#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nntp/NNTP.h"
#include "nntp/OverviewLine.h"
#include "nntp/ReplyWords.h"
#include "core/MessageTable.h"
#include "platform/AsciiCase.h"
#include "socket/SocketExceptions.h"

// Header batches from the overview: one OVER (or XOVER) per range instead of
// HEAD and NEXT per article, with the same records, counters and current
// article as the walk would leave.

namespace nx {

namespace {

// Calls take(line) for each line of a received block, without the final ".".
template <class Take>
void ForEachDataLine(std::string_view data, Take&& take) {
  while (!data.empty()) {
    const std::size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == "." && data.empty()) return;
    take(line);
  }
}

// A capability line naming OVER (capability names are case-insensitive).
bool IsOverCapability(std::string_view line) {
  return ascii::EqualNoCase(ReplyWord(line, 0, true), "OVER");
}

[[noreturn]] void RaiseMalformed(std::string_view line) {
  constexpr std::size_t shown = 200;
  // The line came inside the server's 224 answer.
  throw EServerError(MessageText(msgMalformedOverviewLine) + ": " + std::string(line.substr(0, shown)), 224);
}

}  // namespace

void TnxNNTP::SendOwedSelect() {
  if (owedSelect_ != 0) SelectArticle(owedSelect_);
}

void TnxNNTP::LeaveCurrent(std::int32_t number) {
  currentNumber_ = number;
  owedSelect_ = number;
}

bool TnxNNTP::CapabilitiesListOver() {
  if (SendCommand("CAPABILITIES") != 101) return false;
  TMemoryStream list;
  ReadData(list, -1);
  bool listed = false;
  ForEachDataLine(list.View(), [&](std::string_view line) { listed = listed || IsOverCapability(line); });
  return listed;
}

bool TnxNNTP::ReadOverview(std::int64_t first, std::int64_t last, std::vector<TOverviewLine>& rows) {
  CheckArticleNumber(first);
  if (overview_ == TOverviewCommand::Unknown && CapabilitiesListOver()) overview_ = TOverviewCommand::Over;
  const std::string range = std::to_string(first) + "-" + (last < 0 ? "" : std::to_string(last));
  const std::int32_t code =
      SendCommand((overview_ == TOverviewCommand::Over ? "OVER " : "XOVER ") + range);
  if (overview_ == TOverviewCommand::Unknown) {
    // A server that does not know XOVER answers 500 (or refuses it with 50x).
    overview_ = code >= 500 ? TOverviewCommand::None : TOverviewCommand::XOver;
    if (overview_ == TOverviewCommand::None) return false;
  }
  // No article in the range (423; some servers say 420).
  if (code == 423 || code == 420) return true;
  if (code != 224) RaiseServerError();
  TMemoryStream data;
  ReadData(data, -1);
  ForEachDataLine(data.View(), [&](std::string_view line) {
    std::optional<TOverviewLine> row = ParseOverviewLine(line);
    // Lines outside the range asked for, or out of order, would break the page.
    if (!row || row->number < first || (last >= 0 && row->number > last) ||
        (!rows.empty() && row->number <= rows.back().number)) {
      RaiseMalformed(line);
    }
    rows.push_back(std::move(*row));
  });
  return true;
}

bool TnxNNTP::RetrieveOverviewHeaders(std::int32_t count, bool append) {
  if (overview_ == TOverviewCommand::None) return false;
  const bool firstBatch = batchPosition_ == -1;
  std::int64_t from = firstBatch ? firstNumber_ : std::int64_t{batchPosition_} + 1;
  // One row beyond the page tells whether an article follows it, as the
  // walk's last NEXT does.
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) + 1 : 0;
  std::vector<TOverviewLine> rows;
  for (std::int64_t width = static_cast<std::int64_t>(wanted);; width *= 2) {
    // The last range runs to the group's end, so articles that arrived after
    // GROUP are found as NEXT would find them.
    const bool toEnd = wanted == 0 || from + width - 1 >= lastNumber_;
    if (!ReadOverview(from, toEnd ? -1 : from + width - 1, rows)) return false;
    if (toEnd || rows.size() >= wanted) break;
    // Gaps left the page short: the next range is wider.
    from += width;
  }
  if (!append) headerList_.Clear();
  const bool more = wanted != 0 && rows.size() >= wanted;
  const std::int32_t following = more ? rows[wanted - 1].number : 0;
  if (more) rows.resize(wanted - 1);
  if (rows.empty()) {
    // The walk selects the last record of the previous batch and finds nothing after it.
    if (!firstBatch) LeaveCurrent(batchPosition_);
    if (OnLastHeaderRetrieved) OnLastHeaderRetrieved(*this);
    return true;
  }
  // The walk starts at the first article that exists and takes it as the group's first.
  if (firstBatch) firstNumber_ = rows.front().number;
  for (TOverviewLine& row : rows) {
    auto record = std::make_unique<TnxNgInfoItem>();
    record->ArticleNumber = row.number;
    record->swap(row.headers);
    headerList_.Add(std::move(record));
    if (OnNextHeaderRetrieved) OnNextHeaderRetrieved(*this, headerList_.Count() - 1);
    if (Canceled()) break;
  }
  batchPosition_ = headerList_.Items(headerList_.Count() - 1).ArticleNumber;
  if (Canceled()) DoCancel();
  // The current article ends where the walk leaves it: on the article after
  // the page, or on the page's last one at the group's end.
  LeaveCurrent(more ? following : batchPosition_);
  if (!more && OnLastHeaderRetrieved) OnLastHeaderRetrieved(*this);
  return true;
}

}  // namespace nx
