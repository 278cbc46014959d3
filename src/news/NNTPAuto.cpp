#include "news/NNTPAuto.h"

#include "message/nxmsg.h"
#include "core/Recorded.h"
#include "nntp/NNTP.h"

namespace nx {

TConn::TConn() : TConn(Winsock()) {}

TConn::TConn(TskWinsock& binding)
    : article_(std::make_unique<TnxArticle>()), nntp_(std::make_unique<TnxNNTP>(binding)) {
  nntp_->SetWinsockLoaded(true);
  // The client holds a raw pointer to the article that fetches fill and posts send, so article_
  // must outlive nntp_ and must not be replaced while the client uses it.
  nntp_->SetArticle(article_.get());
}

// The client goes first: its goodbye and session log may still need the article.
TConn::~TConn() { nntp_.reset(); }

std::string TConn::Server() const { return nntp_->Server; }
void TConn::SetServer(const std::string& value) { nntp_->Server = value; }

std::string TConn::UserName() const { return nntp_->Username; }
void TConn::SetUserName(const std::string& value) {
  nntp_->Username = value;
  // Either value alone turns authentication on; it goes off again when both are empty.
  nntp_->Authenticate = !nntp_->Username.empty() || !nntp_->Password.empty();
}

std::string TConn::Password() const { return nntp_->Password; }
void TConn::SetPassword(const std::string& value) {
  nntp_->Password = value;
  nntp_->Authenticate = !nntp_->Username.empty() || !nntp_->Password.empty();
}

std::int32_t TConn::TimeOut() const { return nntp_->TimeOut(); }
void TConn::SetTimeOut(std::int32_t value) { nntp_->SetTimeOut(value); }

std::int32_t TConn::MaxCallTime() const { return nntp_->MaxCallTime(); }
void TConn::SetMaxCallTime(std::int32_t value) { nntp_->SetMaxCallTime(value); }
std::int32_t TConn::MaxArticleSize() const { return nntp_->MaxBlockSize; }
void TConn::SetMaxArticleSize(std::int32_t value) { nntp_->MaxBlockSize = value; }

std::string TConn::NNTPLog() const { return nntp_->LogFileName; }
void TConn::SetNNTPLog(const std::string& value) { nntp_->LogFileName = value; }

bool TConn::SuppressMsgBody() const { return nntp_->SuppressBody; }
void TConn::SetSuppressMsgBody(bool value) { nntp_->SuppressBody = value; }

bool TConn::Connected() const { return nntp_->Connected(); }

std::int16_t TConn::Encryption() const { return nntp_->Encryption; }
// Any value is accepted here; the client checks the range when it opens a connection.
void TConn::SetEncryption(std::int16_t value) { nntp_->Encryption = value; }

bool TConn::VerifyServer() const { return nntp_->VerifyServer; }
void TConn::SetVerifyServer(bool value) { nntp_->VerifyServer = value; }

std::string TConn::CAFile() const { return nntp_->CAFile; }
void TConn::SetCAFile(const std::string& value) { nntp_->CAFile = value; }

std::string TConn::SecurityInfo() const { return nntp_->SecurityInfo(); }

bool TConn::SetNewsgroup(const std::string& strNewsgroupName) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] { nntp_->SetNewsGroup(strNewsgroupName); });
}

// These three read counters kept from the last GROUP reply and send nothing; UpdateGroupInfo
// brings them up to date.
std::int32_t TConn::FirstArticle() const { return nntp_->FirstNumber(); }
std::int32_t TConn::LastArticle() const { return nntp_->LastNumber(); }
std::int32_t TConn::TotalArticles() const { return nntp_->ArticleCount(); }

std::int32_t TConn::CurrentArticle() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] { return nntp_->QueryCurrentArticle(); });
}

bool TConn::NextArticle() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] { return nntp_->MoveNext(); });
}

bool TConn::PreviousArticle() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] { return nntp_->MovePrevious(); });
}

bool TConn::UpdateGroupInfo() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] { nntp_->RefreshGroup(); });
}

}  // namespace nx
