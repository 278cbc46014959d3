#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "platform/NotificationWindow.h"
#include "platform/TlsSession.h"
#include "platform/TextForm.h"
#include "socket/SocketEvents.h"
#include "socket/TimeCounter.h"
#include "socket/Winsock.h"

namespace nx {

// The client end of one TCP connection to a text-line server: resolves and
// connects, sends command lines, reads reply lines and dot-terminated blocks,
// enforces the time-out on every wait and keeps the protocol log. Every wait
// polls the socket's notifications until its end conditions hold; received
// bytes are buffered, and bytes past a reply line stay for the next read.
class TskSocket {
 public:
  explicit TskSocket(TskWinsock& binding = Winsock());
  virtual ~TskSocket();
  TskSocket(const TskSocket&) = delete;
  TskSocket& operator=(const TskSocket&) = delete;

  virtual void ResetState();
  virtual std::int32_t ReplyCode(const std::string& line) const;
  virtual void Open();
  virtual void Close();
  virtual void Cancel();

  void Connect();
  // Sends line + CR LF; the log gets logText when given, else the line.
  void SendLine(const std::string& line, const std::optional<std::string>& logText = std::nullopt);
  std::int32_t ReadReply(std::string& line);
  // Appends the incoming dot-terminated block, its final "." line included and
  // stuffed dots removed. expected: size hint for progress, -1 for none. Any
  // failure leaves the stream as it was; one other than a time-out closes
  // the connection, since the rest of the block would follow the next command.
  void ReadData(TMemoryStream& stream, std::int32_t expected);
  // Sends the whole stream from its start with dot-stuffing; the caller sends
  // the final "." line.
  void SendStream(TStream& stream);
  void RaiseError(std::uint16_t number);
  bool Connected() const { return socket_ != platform::InvalidSocket; }
  // Runs the TLS handshake on the open connection under the time-out; every
  // byte sent and received afterwards goes through the session. A failure
  // closes the connection.
  void StartTls(const platform::TlsSettings& settings);
  // Protocol and cipher of the connection's TLS session; "" without one.
  std::string SecurityInfo() const;

  bool WinsockLoaded() const { return binding_.IsLoaded(); }
  void SetWinsockLoaded(bool value);

  std::string Server;
  std::string LogFileName;
  // The form of LogFileName's text.
  platform::TTextForm LogFileForm = platform::TTextForm::AnsiCodePage;
  std::uint16_t DefaultPort = 0;
  bool SizeInLines = false;
  std::string ServiceName;
  bool CloseOnTimeOutError = true;
  // The most bytes a received block may hold (its lines as sent, the final
  // "." line left out); 0 or less for no bound. A larger one ends the connection.
  std::int32_t MaxBlockSize = 0;
  bool SuppressBody = true;
  TNotifyEvent OnOpen;
  TNotifyEvent OnClosing;
  TNotifyEvent OnClosed;
  TNotifyEvent OnCancel;
  TnxProgressEvent OnProgress;
  TnxErrorEvent OnError;
  std::vector<std::string> LogLines;
  std::string LastReply;

  TTimeCounter& TimeCounter() { return timeCounter_; }
  std::uint32_t Address() const { return address_; }
  std::uint16_t Port() const { return port_; }
  std::uint16_t ErrorCode() const { return errorCode_; }
  bool Canceled() const { return events_.canceled; }
  bool ConnectionClosed() const { return events_.connectionClosed; }

 protected:
  void CheckServer();
  [[noreturn]] void DoTimeOut();
  [[noreturn]] void DoCancel();
  void LookupHost();
  void LookupPort();
  // One connect attempt to address (its port set from Port); false, with the
  // socket left for the next attempt, when it failed and last is false.
  bool ConnectTo(platform::SocketAddressIn address, bool last);
  // Replaces the socket of a failed attempt with a new one of family.
  void OpenAnotherSocket(int family);

 private:
  // The kinds of wait, which report why they ended in different orders.
  enum class TWaitKind { HostLookup, Connect, FirstRead, Transfer };
  // How a failure ends the call: what it throws and what it closes.
  enum class TFailKind {
    Error,     // ESocketError; the connection stays
    Lost,      // ESocketError; nothing usable is left on the connection, which closes
    TimedOut,  // ETimedOutError; closes the connection when CloseOnTimeOutError
    Canceled,  // ECanceledError
    Tls,       // ESocketError; the broken session goes without a closing alert, and the connection with it
  };
  // What the socket's notifications and Cancel have said since ResetState.
  struct TEvents {
    bool canceled = false;
    bool hostFound = false;
    bool serviceFound = false;
    bool connectDone = false;
    bool readable = false;
    bool writable = false;
    bool connectionClosed = false;
    bool errorPending = false;
    // The last receive found the end of the connection.
    bool lastReceiveEmpty = false;
  };

  template <class Done>
  void WaitUntil(Done done);
  // Waits under the time-out until done holds, Cancel is called or the time
  // runs out, then raises why a wait of kind ended if it did not end well.
  template <class Done>
  void Await(TWaitKind kind, Done done);
  void WaitStep(bool block = true);
  void HandleNotification(const platform::Notification& notification);
  // Raises why a wait of kind ended, if it did not end well.
  void RaiseWaitEnd(TWaitKind kind);
  void FirstReadWait();
  // Sends data, through the TLS session when there is one.
  void SendBytes(const char* data, std::size_t size, bool restartOnProgress);
  void SendRaw(const char* data, std::size_t size, bool restartOnProgress);
  // Whether a receive can find anything: a readable event not yet answered
  // by a receive, a closed connection's end, or bytes the TLS session holds,
  // which no event announces.
  bool ReceiveDue() const {
    return events_.readable || events_.connectionClosed || (tls_ != nullptr && tls_->PlainPending());
  }
  // The peer has closed the connection and a receive found its end.
  bool PeerEnded() const { return events_.connectionClosed && events_.lastReceiveEmpty; }
  // Receives what is there into the buffer; false when nothing came. Sets events_.lastReceiveEmpty.
  bool ReceiveMore(std::size_t maximum);
  // As recv does, but the plain bytes of the TLS session: a count, 0 when the
  // peer ended the session or the connection, -1 when nothing is there yet.
  int ReceiveDecrypted(char* buffer, std::size_t size);
  // The one loop of every TLS step (the handshake, a read, a write): runs
  // the step, sends what the session then has for the peer, and while the
  // step needs input gives it what has arrived and runs it again. Gives the
  // step's result: NeedInput when nothing more has arrived (or the time ran
  // out, or Cancel was called), Closed when the peer ended the session or the
  // connection. A failed step ends the connection. restartOnProgress: bytes
  // moved either way restart the time-out.
  template <class Step>
  platform::TlsSession::Result RunTls(platform::TlsSession& session, Step step, bool restartOnProgress);
  void Handshake(platform::TlsSession& session);
  // The one way a call fails: the error handler sees msg and may change it
  // (a time-out and a cancel throw their fixed texts), then what kind says
  // is closed and thrown.
  [[noreturn]] void Fail(TFailKind kind, std::string msg);
  [[noreturn]] void RaiseTlsFailure(const platform::TlsFailure& failure);
  // Ends the connection with msg as the error.
  [[noreturn]] void RaiseTlsError(std::string msg);
  [[noreturn]] void RaiseBlockTooLarge();
  void FireProgress(std::int64_t transferred, std::int64_t expected);
  void WriteLog();
  void Log(const std::string& entry);

  TskWinsock& binding_;
  platform::NotificationWindow window_;
  TTimeCounter timeCounter_;
  platform::SocketHandle socket_ = platform::InvalidSocket;
  platform::AsyncHandle pendingRequest_ = 0;
  std::uint32_t address_ = 0;
  std::uint16_t port_ = 0;
  int startupCount_ = 0;
  // The addresses to try, IPv6 and IPv4 in the resolver's order.
  std::vector<platform::SocketAddressIn> candidates_;
  bool hostLookedUp_ = false;
  std::uint16_t foundPort_ = 0;
  TEvents events_;
  std::uint16_t errorCode_ = 0;
  // Received and not yet consumed: input_[inputStart_, end).
  std::string input_;
  std::size_t inputStart_ = 0;
  // Set from a successful StartTls until Close.
  std::unique_ptr<platform::TlsSession> tls_;
};

}  // namespace nx
