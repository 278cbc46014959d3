#include "nntp/NNTP.h"

#include "nntp/CommandLine.h"
#include "nntp/ReplyWords.h"
#include "core/MessageTable.h"
#include "socket/ServerAddress.h"
#include "socket/SocketExceptions.h"
#include "platform/AsciiCase.h"

namespace nx {

TnxNNTP::TnxNNTP(TskWinsock& binding) : TnxMailBase(binding) {
  ServiceName = "nntp";
  DefaultPort = 119;
  SizeInLines = true;
}

TnxNNTP::~TnxNNTP() {
  try {
    const TCallTimeBound bound(TimeCounter());
    Disconnect();
  } catch (...) {
    // A server that is gone or answers badly cannot stop the object's end.
  }
}

void TnxNNTP::Open() {
  ResetState();
  // What the last server offered and the STAT it was owed mean nothing to a new connection.
  overview_ = TOverviewCommand::Unknown;
  owedSelect_ = 0;
  CheckServer();
  if (Encryption < EncryptionNone || Encryption > EncryptionStartTls) RaiseError(msgUnknownEncryption);
  const bool implicitTls = Encryption == EncryptionImplicit;
  // Set anew at each opening, because Encryption may have changed since the last one; the base
  // class opens after this.
  ServiceName = implicitTls ? "nntps" : "nntp";
  DefaultPort = implicitTls ? 563 : 119;
  TnxMailBase::Open();
}

void TnxNNTP::Login() {
  try {
    Connect();
    if (Encryption == EncryptionImplicit) StartTls(TlsSettingsForServer());
    const std::int32_t code = ReadReply(LastReply);
    if (code != 200 && code != 201) RaiseServerError();
    if (Encryption == EncryptionStartTls) NegotiateTls();
  } catch (...) {
    // A session that did not begin is no connection (a busy server greets
    // with 400 and hangs up): the next connecting call starts afresh.
    Close();
    throw;
  }
}

void TnxNNTP::NegotiateTls() {
  SendLine("STARTTLS");
  if (ReadReply(LastReply) != 382) {
    // Going on in the clear would expose what the script meant to protect.
    const std::string refusal = MessageText(msgStartTlsRefused, LastReply);
    Close();
    throw ESocketError(refusal);
  }
  StartTls(TlsSettingsForServer());
}

platform::TlsSettings TnxNNTP::TlsSettingsForServer() const {
  return {.host = HostOfServer(Server), .verifyServer = VerifyServer, .caFile = CAFile};
}

void TnxNNTP::Logout() {
  // Cleared before QUIT, so that even after a failed goodbye SetNewsGroup does not take the same
  // name for already selected.
  newsGroup_.clear();
  SendLine("QUIT");
  if (ReadReply(LastReply) != 205) RaiseServerError();
  Close();
}

void TnxNNTP::RaiseServerError() { throw EServerError(LastReply, ReplyCode(LastReply)); }

void TnxNNTP::CheckArgument(const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) RaiseError(msgLineBreakInCommand);
  // A zero byte would end the command early for many servers.
  if (text.find('\0') != std::string::npos) RaiseError(msgZeroByteInCommand);
}

void TnxNNTP::CheckArticleReply(std::int32_t code) {
  // These are the success codes of ARTICLE, HEAD, BODY and STAT, in that order.
  if (code < 220 || code > 223) RaiseServerError();
}

void TnxNNTP::CheckGroupSelected() {
  if (newsGroup_.empty()) RaiseError(msgNoNewsgroupSelected);
}

void TnxNNTP::CheckCredentials() {
  CheckArgument(Username);
  CheckArgument(Password);
}

TAuthReplies TnxNNTP::SendAuthInfo(TPasswordStep step) {
  TAuthReplies replies;
  SendLine(CommandLine("AUTHINFO USER", Username));
  replies.user = ReadReply(LastReply);
  const bool sendPassword = step == TPasswordStep::OnRequest ? replies.user == 381
                            : step == TPasswordStep::WhenSet ? !Password.empty()
                                                             : !Password.empty() && replies.user != 502;
  if (sendPassword) {
    // The second argument is the text for the session log, which keeps the password out of it.
    SendLine(CommandLine("AUTHINFO PASS", Password), "AUTHINFO PASS");
    replies.password = ReadReply(LastReply);
  }
  return replies;
}

std::int32_t TnxNNTP::SendCommand(const std::string& line) {
  CheckArgument(line);
  if (Authenticate) CheckCredentials();
  SendLine(line);
  const std::int32_t code = ReadReply(LastReply);
  // Without Authenticate a 480 goes back to the caller like any other code.
  if (code != 480 || !Authenticate) return code;
  const TAuthReplies replies = SendAuthInfo(TPasswordStep::OnRequest);
  if (!replies.password) return replies.user;
  // A refused password leaves its reply in LastReply for the caller's error.
  if (*replies.password != 281) return 480;
  // Repeated once; a second 480 is returned, not answered again.
  SendLine(line);
  return ReadReply(LastReply);
}

void TnxNNTP::TakeGroupCounters() {
  const std::optional<std::int32_t> count = ReplyCounter(LastReply, 1);
  const std::optional<std::int32_t> first = ReplyCounter(LastReply, 2);
  const std::optional<std::int32_t> last = ReplyCounter(LastReply, 3);
  // A counter that does not fit would read as another number, or send one
  // that is not an article's.
  if (!count || !first || !last) RaiseServerError();
  articleCount_ = *count;
  firstNumber_ = *first;
  lastNumber_ = *last;
  currentNumber_ = firstNumber_;
  owedSelect_ = 0;
}

void TnxNNTP::SetNewsGroup(const std::string& name) {
  // Without a connection no group is selected, whatever the name says.
  if (ascii::EqualNoCase(name, newsGroup_) && (Connected() || name.empty())) return;
  CheckArgument(name);
  CheckCredentials();
  EnsureConnected();
  if (!Username.empty()) SendAuthInfo(TPasswordStep::WhenSet);
  SendLine(CommandLine("GROUP", name));
  if (ReadReply(LastReply) != 211) RaiseServerError();
  TakeGroupCounters();
  batchPosition_ = -1;
  newsGroup_ = name;
  if (OnGroupSelected) OnGroupSelected(*this);
}

void TnxNNTP::RefreshGroup() {
  SendLine(CommandLine("GROUP", newsGroup_));
  if (ReadReply(LastReply) != 211) RaiseServerError();
  // The current article goes back to the first one, but the batch position stays, so header paging
  // continues where it was.
  TakeGroupCounters();
}

void TnxNNTP::CheckArticleNumber(std::int64_t number) {
  if (number < 0) throw ESocketError(MessageText(msgArticleNumberOutOfRange, std::to_string(number)));
}

void TnxNNTP::SelectArticle(std::int32_t number) {
  CheckGroupSelected();
  CheckArticleNumber(number);
  owedSelect_ = 0;
  CheckArticleReply(SendCommand("STAT " + std::to_string(number)));
  currentNumber_ = ReplyNumber(LastReply, 1);
}

std::int32_t TnxNNTP::QueryCurrentArticle() {
  CheckGroupSelected();
  // The owed STAT answers the question itself.
  if (owedSelect_ != 0) {
    SendOwedSelect();
    return currentNumber_;
  }
  CheckArticleReply(SendCommand("STAT"));
  currentNumber_ = ReplyNumber(LastReply, 1);
  return currentNumber_;
}

bool TnxNNTP::MoveNext() {
  CheckGroupSelected();
  SendOwedSelect();
  const std::int32_t code = SendCommand("NEXT");
  if (code == 421) return false;
  if (code != 223) RaiseServerError();
  const std::int32_t next = ReplyNumber(LastReply, 1);
  // A NEXT that stays (or goes back) would walk the same articles again and again.
  if (next < 0 || next <= currentNumber_) throw EServerError(MessageText(msgNextDidNotMove, LastReply), code);
  currentNumber_ = next;
  return true;
}

bool TnxNNTP::MovePrevious() {
  CheckGroupSelected();
  SendOwedSelect();
  const std::int32_t code = SendCommand("LAST");
  if (code == 422) return false;
  if (code != 223) RaiseServerError();
  const std::int32_t previous = ReplyNumber(LastReply, 1);
  if (previous < 0 || (currentNumber_ >= 0 && previous >= currentNumber_)) {
    throw EServerError(MessageText(msgLastDidNotMove, LastReply), code);
  }
  currentNumber_ = previous;
  return true;
}

void TnxNNTP::RetrieveNewsGroupList() {
  CheckCredentials();
  EnsureConnected();
  if (!Username.empty()) {
    const TAuthReplies replies = SendAuthInfo(TPasswordStep::WhenSetUnlessRefused);
    // A code above 500, such as 502, stops here; after other codes LIST is still tried and its
    // reply decides.
    if (replies.password && *replies.password > 500) RaiseServerError();
  }
  // Emptied before LIST is sent, so a refused fetch leaves an empty list and not the old one.
  groupList_.Clear();
  if (OnRetrievingNewsGroupList) OnRetrievingNewsGroupList(*this);
  SendLine("LIST");
  if (ReadReply(LastReply) != 215) RaiseServerError();
  TMemoryStream answer;
  ReadData(answer, -1);
  // Parsed after the whole answer has arrived, so a broken transfer adds no partial entries.
  groupList_.LoadFromStream(answer);
  if (OnNewsGroupListRetrieved) OnNewsGroupListRetrieved(*this);
}

void TnxNNTP::LoadGroupList(const std::string& fileName, TTextForm form) {
  groupList_.LoadFromFile(fileName, form);
}

void TnxNNTP::SaveGroupList(const std::string& fileName, TTextForm form) {
  groupList_.SaveToFile(fileName, form);
}

}  // namespace nx
