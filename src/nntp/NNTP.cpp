#include "nntp/NNTP.h"

#include <algorithm>
#include <cctype>

#include "nntp/CommandLine.h"
#include "nntp/ReplyWords.h"
#include "socket/MessageTable.h"
#include "socket/SocketExceptions.h"

namespace nx {

namespace {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

TnxNNTP::TnxNNTP(TskWinsock& binding) : TnxMailBase(binding) {
  ServiceName = "nntp";
  DefaultPort = 119;
  SizeInLines = true;
}

TnxNNTP::~TnxNNTP() {
  try {
    Disconnect();
  } catch (...) {
    // A server that is gone or answers badly cannot stop the object's end.
  }
}

void TnxNNTP::Open() {
  ResetState();
  CheckServer();
  if (Encryption < EncryptionNone || Encryption > EncryptionStartTls) RaiseError(msgUnknownEncryption);
  const bool implicitTls = Encryption == EncryptionImplicit;
  ServiceName = implicitTls ? "nntps" : "nntp";
  DefaultPort = implicitTls ? 563 : 119;
  TnxMailBase::Open();
}

void TnxNNTP::Login() {
  Connect();
  if (Encryption == EncryptionImplicit) StartTls(TlsSettingsForServer());
  const std::int32_t code = ReadReply(LastReply);
  if (code != 200 && code != 201) RaiseServerError();
  if (Encryption == EncryptionStartTls) NegotiateTls();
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
  return {.host = Server.substr(0, Server.find(':')), .verifyServer = VerifyServer, .caFile = CAFile};
}

void TnxNNTP::Logout() {
  newsGroup_.clear();
  SendLine("QUIT");
  if (ReadReply(LastReply) != 205) RaiseServerError();
  Close();
}

void TnxNNTP::RaiseServerError() { throw EServerError(LastReply); }

void TnxNNTP::CheckArgument(const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos) RaiseError(msgLineBreakInCommand);
  // A zero byte would end the command early for many servers.
  if (text.find('\0') != std::string::npos) RaiseError(msgZeroByteInCommand);
}

void TnxNNTP::CheckArticleReply(std::int32_t code) {
  if (code < 220 || code > 223) RaiseServerError();
}

void TnxNNTP::CheckGroupSelected() {
  if (newsGroup_.empty()) RaiseError(msgNoNewsgroupSelected);
}

std::int32_t TnxNNTP::SendPassword() {
  SendLine(CommandLine("AUTHINFO PASS", Password), "AUTHINFO PASS");
  return ReadReply(LastReply);
}

std::int32_t TnxNNTP::SendCredentials() {
  if (Username.empty()) return 0;
  SendLine(CommandLine("AUTHINFO USER", Username));
  const std::int32_t code = ReadReply(LastReply);
  return Password.empty() ? code : SendPassword();
}

std::int32_t TnxNNTP::SendCommand(const std::string& line) {
  CheckArgument(line);
  if (Authenticate) {
    CheckArgument(Username);
    CheckArgument(Password);
  }
  SendLine(line);
  std::int32_t code = ReadReply(LastReply);
  if (code != 480 || !Authenticate) return code;
  SendLine(CommandLine("AUTHINFO USER", Username));
  code = ReadReply(LastReply);
  if (code != 381) return code;
  if (SendPassword() != 281) return 480;
  SendLine(line);
  return ReadReply(LastReply);
}

void TnxNNTP::TakeGroupCounters() {
  articleCount_ = ReplyNumber(LastReply, 1);
  firstNumber_ = ReplyNumber(LastReply, 2);
  lastNumber_ = ReplyNumber(LastReply, 3);
  currentNumber_ = firstNumber_;
}

void TnxNNTP::SetNewsGroup(const std::string& name) {
  if (SameTextIgnoringCase(name, newsGroup_)) return;
  CheckArgument(name);
  CheckArgument(Username);
  CheckArgument(Password);
  EnsureConnected();
  SendCredentials();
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
  TakeGroupCounters();
}

void TnxNNTP::SelectArticle(std::int32_t number) {
  CheckGroupSelected();
  CheckArticleReply(SendCommand("STAT " + std::to_string(number)));
  currentNumber_ = ReplyNumber(LastReply, 1);
}

std::int32_t TnxNNTP::QueryCurrentArticle() {
  CheckGroupSelected();
  CheckArticleReply(SendCommand("STAT"));
  currentNumber_ = ReplyNumber(LastReply, 1);
  return currentNumber_;
}

bool TnxNNTP::MoveNext() {
  CheckGroupSelected();
  const std::int32_t code = SendCommand("NEXT");
  if (code == 421) return false;
  if (code != 223) RaiseServerError();
  currentNumber_ = ReplyNumber(LastReply, 1);
  return true;
}

bool TnxNNTP::MovePrevious() {
  CheckGroupSelected();
  const std::int32_t code = SendCommand("LAST");
  if (code == 422) return false;
  if (code != 223) RaiseServerError();
  currentNumber_ = ReplyNumber(LastReply, 1);
  return true;
}

void TnxNNTP::RetrieveNewsGroupList() {
  CheckArgument(Username);
  CheckArgument(Password);
  EnsureConnected();
  if (!Username.empty()) {
    SendLine(CommandLine("AUTHINFO USER", Username));
    // 502 to the user name: the session is authenticated already, and the
    // password would only be refused too.
    const bool alreadyAuthenticated = ReadReply(LastReply) == 502;
    if (!alreadyAuthenticated && !Password.empty() && SendPassword() > 500) RaiseServerError();
  }
  groupList_.Clear();
  if (OnRetrievingNewsGroupList) OnRetrievingNewsGroupList(*this);
  SendLine("LIST");
  if (ReadReply(LastReply) != 215) RaiseServerError();
  TMemoryStream answer;
  ReadData(answer, -1);
  groupList_.LoadFromStream(answer);
  if (OnNewsGroupListRetrieved) OnNewsGroupListRetrieved(*this);
}

void TnxNNTP::LoadGroupList(const std::string& fileName) { groupList_.LoadFromFile(fileName); }

void TnxNNTP::SaveGroupList(const std::string& fileName) { groupList_.SaveToFile(fileName); }

}  // namespace nx
