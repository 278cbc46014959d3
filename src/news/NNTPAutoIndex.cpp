#include "core/nxutils.h"
#include "message/nxmsgcls.h"
#include "news/DateValue.h"
#include "news/NNTPAuto.h"
#include "nntp/NNTP.h"

// Index rows: what a page listing a group shows of each article, in one call.

namespace nx {

namespace {

// A count field as a number; 0 when missing or not a number.
std::int32_t CountOf(const std::string& text) {
  std::int32_t count = 0;
  return TryStrToInt32(text, count) ? count : 0;
}

}  // namespace

TConn::TVariant TConn::GetNextOverview(std::int32_t intCount) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  nntp_->RetrieveNextIndexRows(intCount);
  const TnxNgInfoList& records = nntp_->HeaderList();
  TVariant::Array rows;
  rows.reserve(static_cast<std::size_t>(records.Count()) + 1);
  for (int i = 0; i < records.Count(); ++i) {
    const TnxNgInfoItem& record = records.Items(i);
    std::string address, name;
    SplitAddress(HeaderText(record, "From"), address, name);
    rows.emplace_back(TVariant::Array{
        TVariant(record.ArticleNumber), TVariant(HeaderText(record, "Subject")), TVariant(std::move(name)),
        TVariant(std::move(address)), DateValue(GetHeaderValue(record, "Date")),
        TVariant(HeaderText(record, "Message-ID")), TVariant(HeaderText(record, "References")),
        TVariant(CountOf(GetHeaderValue(record, "Bytes"))), TVariant(CountOf(GetHeaderValue(record, "Lines")))});
  }
  rows.emplace_back();  // the array ends with one empty element, as header pages do
  return TVariant(std::move(rows));
}

}  // namespace nx
