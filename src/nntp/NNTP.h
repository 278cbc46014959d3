#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "message/nxmsg.h"
#include "nntp/NewsGroupList.h"
#include "nntp/NgInfoList.h"
#include "nntp/OverviewLine.h"
#include "socket/MailBase.h"

namespace nx {

// When AUTHINFO PASS follows AUTHINFO USER: the one thing in which the ways of
// authenticating differ.
enum class TPasswordStep {
  // Only when the reply to USER asks for it (381): answering a demand (480).
  OnRequest,
  // Whenever a password is set, whatever the reply to USER: selecting a group.
  WhenSet,
  // Whenever a password is set, unless the reply to USER was 502 (the session
  // is authenticated already, and the password would only be refused too):
  // fetching the group list.
  WhenSetUnlessRefused,
};

// The reply codes of one authentication; no password code when PASS was not sent.
struct TAuthReplies {
  std::int32_t user = 0;
  std::optional<std::int32_t> password;
};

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
  // equal to the current one in any letter case does nothing while the
  // connection is open.
  void SetNewsGroup(const std::string& name);
  void RefreshGroup();
  void SelectArticle(std::int32_t number);
  std::int32_t QueryCurrentArticle();
  bool MoveNext();
  bool MovePrevious();

  void RetrieveNewsGroupList();
  void LoadGroupList(const std::string& fileName, TTextForm form = TTextForm::AnsiCodePage);
  void SaveGroupList(const std::string& fileName, TTextForm form = TTextForm::AnsiCodePage);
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
  // stopped; append keeps the records of earlier batches. With UseOverview
  // the records come from the overview when the server offers one.
  void RetrieveNextHeaders(std::int32_t count, bool append);
  // The same batch as RetrieveNextHeaders with UseOverview, whatever
  // UseOverview says: from the overview when the server offers one (its
  // records then carry the byte and line counts as "Bytes" and "Lines"),
  // else by HEAD and NEXT.
  void RetrieveNextIndexRows(std::int32_t count);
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
  // Header batches ask OVER (or XOVER) for whole ranges instead of HEAD and
  // NEXT per article; the records, counters and current article come out
  // the same.
  bool UseOverview = false;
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
  // Refuses, before anything is sent, a user name or password that would
  // break a command line.
  void CheckCredentials();
  // Sends AUTHINFO USER, then AUTHINFO PASS as step says; the password never
  // reaches the session log.
  TAuthReplies SendAuthInfo(TPasswordStep step);
  [[noreturn]] void RaiseServerError();
  // STARTTLS and the handshake; any answer but 382 ends the connection.
  void NegotiateTls();
  platform::TlsSettings TlsSettingsForServer() const;
  // Refuses, before anything is sent, a number no article has.
  void CheckArticleNumber(std::int64_t number);
  // Raises the reply line unless code is one of 220 to 223.
  void CheckArticleReply(std::int32_t code);
  void TakeGroupCounters();
  // NEXT for a first batch whose first article is gone; false when no
  // article follows (421), or none is current to move on from (420).
  bool MoveToFirstExisting();
  // RetrieveNextHeaders by HEAD and NEXT per article.
  void WalkNextHeaders(std::int32_t count, bool append);
  // The overview form of RetrieveNextHeaders; false, with nothing changed,
  // when the server offers no overview.
  bool RetrieveOverviewHeaders(std::int32_t count, bool append);
  // Appends the overview lines of the articles from first to last (to the
  // group's end when last is below 0) to rows; false when the server offers
  // no overview. Asks CAPABILITIES once a connection, then tries XOVER.
  bool ReadOverview(std::int64_t first, std::int64_t last, std::vector<TOverviewLine>& rows);
  bool CapabilitiesListOver();
  // Sends the STAT an overview batch left owing, before a command that works
  // on the server's current article.
  void SendOwedSelect();
  // Makes number the current article, its STAT owed until a command needs it:
  // a script paging on sends none.
  void LeaveCurrent(std::int32_t number);

  std::string newsGroup_;
  std::int32_t articleCount_ = 0;
  std::int32_t firstNumber_ = 0;
  std::int32_t lastNumber_ = 0;
  std::int32_t currentNumber_ = 0;
  std::int32_t batchPosition_ = -1;
  TnxNewsGroupList groupList_;
  TnxNgInfoList headerList_;
  TnxArticle* article_ = nullptr;
  // The HEAD and ARTICLE blocks of every fetch on this connection: one room,
  // kept between articles up to MostKeptRoom.
  TMemoryStream articleText_;
  // What this connection's server answers for overview ranges.
  enum class TOverviewCommand { Unknown, Over, XOver, None };
  TOverviewCommand overview_ = TOverviewCommand::Unknown;
  // The article an overview batch left current (CurrentNumber already names
  // it) whose STAT has not been sent yet; 0 when none is owed.
  std::int32_t owedSelect_ = 0;
};

}  // namespace nx
