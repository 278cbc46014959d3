#pragma once

#include <cstdint>
#include <string>

#include "message/nxmsg.h"
#include "nntp/NewsGroupList.h"
#include "nntp/NgInfoList.h"
#include "socket/MailBase.h"

namespace nx {

// The client side of the news protocol: the session (greeting, answering
// authentication demands, goodbye), the selected group with its article
// counters, moving between articles and the server's group list.
class TnxNNTP : public TnxMailBase {
 public:
  explicit TnxNNTP(TskWinsock& binding = Winsock());
  // Says QUIT when a socket is open; failures are swallowed.
  ~TnxNNTP() override;

  void Open() override;
  void Login() override;
  void Logout() override;

  // Sends line and returns the reply code, answering a 480 with AUTHINFO and
  // sending line again when Authenticate is set.
  std::int32_t SendCommand(const std::string& line);

  const std::string& NewsGroup() const { return newsGroup_; }
  // Selects the group on the server (connecting first when needed); a name
  // equal to the current one in any letter case does nothing.
  void SetNewsGroup(const std::string& name);
  void RefreshGroup();
  void SelectArticle(std::int32_t number);
  std::int32_t QueryCurrentArticle();
  bool MoveNext();
  bool MovePrevious();

  void RetrieveNewsGroupList();
  void LoadGroupList(const std::string& fileName);
  void SaveGroupList(const std::string& fileName);
  TnxNewsGroupList& GroupList() { return groupList_; }
  // Header records of the last header batch.
  TnxNgInfoList& HeaderList() { return headerList_; }

  // The article that fetches fill and posting sends; the client does not own it.
  TnxArticle* Article() const { return article_; }
  void SetArticle(TnxArticle* article) { article_ = article; }

  // HEAD (for the line count), then ARTICLE into Article; an empty id means
  // the current article. Needs neither a group nor a connection attempt.
  void RetrieveArticle(const std::string& id);
  void RetrieveCurrentArticle();
  // Sends STAT only when number is not the current article.
  void RetrieveArticleByNumber(std::int32_t number);
  // The header lines of the current article, "." line included.
  void RetrieveHeaders(TnxNgInfoItem& record);
  // Up to count header records (count <= 0: all) from where the last batch
  // stopped; append keeps the records of earlier batches.
  void RetrieveNextHeaders(std::int32_t count, bool append);
  // Validates, renders and posts Article.
  void Post();

  std::int32_t ArticleCount() const { return articleCount_; }
  std::int32_t FirstNumber() const { return firstNumber_; }
  std::int32_t LastNumber() const { return lastNumber_; }
  std::int32_t CurrentNumber() const { return currentNumber_; }
  std::int32_t BatchPosition() const { return batchPosition_; }

  // How the connection is protected: Encryption is one of these.
  static constexpr std::int16_t EncryptionNone = 0;
  static constexpr std::int16_t EncryptionImplicit = 1;  // TLS from the first byte, port 563 by default
  static constexpr std::int16_t EncryptionStartTls = 2;  // STARTTLS right after the greeting

  std::int16_t Encryption = EncryptionNone;
  bool VerifyServer = true;
  std::string CAFile;
  bool Authenticate = false;
  std::string Username;
  std::string Password;
  TNotifyEvent OnGroupSelected;
  TNotifyEvent OnRetrievingNewsGroupList;
  TNotifyEvent OnNewsGroupListRetrieved;
  TnxNumNotifyEvent OnNextHeaderRetrieved;
  TNotifyEvent OnLastHeaderRetrieved;
  TNotifyEvent OnArticleRetrieved;
  TNotifyEvent OnPosting;
  TNotifyEvent OnPosted;

 protected:
  // Raises "Newsgroup has not been selected" when no group is selected.
  void CheckGroupSelected();
  // Refuses, before anything is sent, a text that would break a command line.
  void CheckArgument(const std::string& text);
  // AUTHINFO USER and PASS when a user name is set; returns the last reply code
  // (0 when nothing was sent).
  std::int32_t SendCredentials();
  // Sends the password with a log entry that leaves it out.
  std::int32_t SendPassword();
  [[noreturn]] void RaiseServerError();
  // STARTTLS and the handshake; any answer but 382 ends the connection.
  void NegotiateTls();
  platform::TlsSettings TlsSettingsForServer() const;
  // Raises the reply line unless code is one of 220 to 223.
  void CheckArticleReply(std::int32_t code);
  void TakeGroupCounters();

  std::string newsGroup_;
  std::int32_t articleCount_ = 0;
  std::int32_t firstNumber_ = 0;
  std::int32_t lastNumber_ = 0;
  std::int32_t currentNumber_ = 0;
  std::int32_t batchPosition_ = -1;
  TnxNewsGroupList groupList_;
  TnxNgInfoList headerList_;
  TnxArticle* article_ = nullptr;
};

}  // namespace nx
