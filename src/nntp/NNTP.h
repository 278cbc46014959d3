#pragma once

#include <cstdint>
#include <string>

#include "nntp/NewsGroupList.h"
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

  std::int32_t ArticleCount() const { return articleCount_; }
  std::int32_t FirstNumber() const { return firstNumber_; }
  std::int32_t LastNumber() const { return lastNumber_; }
  std::int32_t CurrentNumber() const { return currentNumber_; }
  std::int32_t BatchPosition() const { return batchPosition_; }

  bool Authenticate = false;
  std::string Username;
  std::string Password;
  TNotifyEvent OnGroupSelected;
  TNotifyEvent OnRetrievingNewsGroupList;
  TNotifyEvent OnNewsGroupListRetrieved;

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
  void TakeGroupCounters();

  std::string newsGroup_;
  std::int32_t articleCount_ = 0;
  std::int32_t firstNumber_ = 0;
  std::int32_t lastNumber_ = 0;
  std::int32_t currentNumber_ = 0;
  std::int32_t batchPosition_ = -1;
  TnxNewsGroupList groupList_;
};

}  // namespace nx
