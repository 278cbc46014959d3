#include "core/MessageTable.h"
#include "core/nxutils.h"
#include "message/nxmsg.h"
#include "core/Recorded.h"
#include "news/DateValue.h"
#include "news/NNTPAuto.h"
#include "nntp/NNTP.h"

namespace nx {

namespace {

std::int32_t ArticleNumberOf(const std::string& text) {
  std::int32_t number = 0;
  // A number too large for 32 bits, such as 3000000000, ends here as an error.
  if (!TryStrToInt32(text, number)) throw EConvertError("'" + text + "' is not a valid integer value");
  return number;
}

// The "Lines" header as a number; 0 when missing or not a number.
std::int32_t LinesOf(const std::vector<std::string>& headers) {
  std::int32_t lines = 0;
  return TryStrToInt32(GetHeaderValue(headers, "Lines"), lines) ? lines : 0;
}

}  // namespace

void TConn::TakeArticleFields() {
  const TnxHeaders& headers = article_->Headers();
  const TTextForm form = TextForm();
  subject_ = article_->Subject();
  fromName_ = article_->Sender().Name();
  fromAddress_ = article_->Sender().Address();
  dateTime_ = GetHeaderValue(headers, "Date", form);
  articleDate_ = DateValue(dateTime_);
  groups_ = article_->NewsGroups();
  replyTo_ = GetHeaderValue(headers, "Reply-To", form);
  organization_ = GetHeaderValue(headers, "Organization", form);
  followUpTo_ = GetHeaderValue(headers, "FollowUp-To", form);
  expirationDate_ = GetHeaderValue(headers, "Expires", form);
  distribution_ = GetHeaderValue(headers, "Distribution", form);
  contentType_ = article_->ContentType();
  references_ = GetHeaderValue(headers, "References", form);
  lines_ = LinesOf(headers);
  // The fetch succeeded, but the script must learn that it cannot reach every part.
  if (const int leftOut = article_->Attachments().LeftOut(); leftOut > 0) {
    response_ = MessageText(msgAttachmentsLeftOut, std::to_string(leftOut) + " parts");
  }
}

void TConn::TakeHeaderFields(const std::vector<std::string>& headers) {
  const TTextForm form = TextForm();
  article_->SetMessageID(GetHeaderValue(headers, "Message-ID", form));
  subject_ = GetHeaderValue(headers, "Subject", form);
  SplitAddress(GetHeaderValue(headers, "From", form), fromAddress_, fromName_, form);
  dateTime_ = GetHeaderValue(headers, "Date", form);
  articleDate_ = DateValue(dateTime_);
  groups_ = GetHeaderValue(headers, "Newsgroups", form);
  replyTo_ = GetHeaderValue(headers, "Reply-To", form);
  organization_ = GetHeaderValue(headers, "Organization", form);
  followUpTo_ = GetHeaderValue(headers, "FollowUp-To", form);
  expirationDate_ = GetHeaderValue(headers, "Expires", form);
  distribution_ = GetHeaderValue(headers, "Distribution", form);
  contentType_ = FirstToken(GetHeaderValue(headers, "Content-Type", form));
  references_ = GetHeaderValue(headers, "References", form);
  lines_ = LinesOf(headers);
}

bool TConn::GetArticle(const std::string& strArticle) {
  if (!IsNumeric(strArticle)) return GetArticleByID(strArticle);
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    nntp_->RetrieveArticleByNumber(ArticleNumberOf(strArticle));
    TakeArticleFields();
  });
}

bool TConn::GetArticleByNumber(std::int32_t intArticle) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    nntp_->RetrieveArticleByNumber(intArticle);
    TakeArticleFields();
  });
}

bool TConn::GetArticleByID(const std::string& strArticleID) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    nntp_->RetrieveArticle(strArticleID);
    TakeArticleFields();
  });
}

bool TConn::GetArticleHeaders() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    TnxNgInfoItem record;
    nntp_->RetrieveHeaders(record);
    TakeHeaderFields(record);
  });
}

std::string TConn::GetHeaderField(const std::string& strFieldName) {
  return GetHeaderValue(article_->Headers(), strFieldName, TextForm());
}

bool TConn::UseOverview() const { return nntp_->UseOverview; }
void TConn::SetUseOverview(bool value) { nntp_->UseOverview = value; }

std::string TConn::HeaderText(const std::vector<std::string>& headers, std::string_view name) const {
  return GetHeaderValue(headers, name, TextForm());
}

TConn::TVariant TConn::GetNextArticleHeaders(std::int32_t intCount) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  nntp_->RetrieveNextHeaders(intCount, false);
  const TnxNgInfoList& records = nntp_->HeaderList();
  TVariant::Array rows;
  rows.reserve(static_cast<std::size_t>(records.Count()) + 1);
  for (int i = 0; i < records.Count(); ++i) {
    const TnxNgInfoItem& record = records.Items(i);
    rows.emplace_back(TVariant::Array{TVariant(record.ArticleNumber), TVariant(HeaderText(record, "Subject"))});
  }
  rows.emplace_back();  // the array ends with one empty element
  return TVariant(std::move(rows));
}

}  // namespace nx
