#include "socket/Socket.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "core/MessageTable.h"
#include "socket/DotBlock.h"
#include "socket/IncomingBlock.h"
#include "socket/ServerAddress.h"
#include "socket/SocketExceptions.h"

namespace nx {

namespace {

constexpr std::size_t ReplyAreaSize = 8192;
constexpr std::size_t DataAreaSize = 16384;
// Room for one whole TLS record with its framing.
constexpr std::size_t TlsRecordAreaSize = 16384 + 2048;
constexpr std::size_t SendChunkSize = 2047;
constexpr int LongestWaitMs = 1000;
constexpr long SocketEvents =
    platform::EventRead | platform::EventWrite | platform::EventConnect | platform::EventClose;
constexpr std::size_t LongestHostName = 127;

// transferred * 100 / whole, rounded to the nearest integer, halves to even.
std::int32_t Percent(std::int64_t transferred, std::int64_t whole) {
  const std::int64_t scaled = transferred * 100;
  std::int64_t quotient = scaled / whole;
  const std::int64_t twiceRest = 2 * (scaled % whole);
  if (twiceRest > whole || (twiceRest == whole && quotient % 2 != 0)) ++quotient;
  return static_cast<std::int32_t>(quotient);
}

}  // namespace

TskSocket::TskSocket(TskWinsock& binding) : binding_(binding) {}

TskSocket::~TskSocket() {
  try {
    if (Connected()) binding_.closesocket(std::exchange(socket_, platform::InvalidSocket));
  } catch (...) {
    // An unloaded library cannot close the socket; destruction goes on.
  }
  for (; startupCount_ > 0; --startupCount_) {
    try {
      binding_.WSACleanup();
    } catch (...) {
    }
  }
  WriteLog();
}

void TskSocket::WriteLog() {
  if (LogFileName.empty()) return;
  try {
    TFileStream file(LogFileName, FileMode::Create, LogFileForm);
    for (const std::string& entry : LogLines) {
      file.WriteString(entry);
      file.WriteString("\r\n");
    }
  } catch (const Exception&) {
    // Destruction must complete; a log that cannot be written is lost.
  }
}

void TskSocket::Log(const std::string& entry) {
  if (!LogFileName.empty()) LogLines.push_back(entry);
}

void TskSocket::SetWinsockLoaded(bool value) {
  if (value) {
    binding_.LoadSocketLibrary();
  } else {
    binding_.UnloadSocketLibrary();
  }
}

void TskSocket::ResetState() {
  events_ = {};
  timeCounter_.SetTimedOut(false);
  pendingRequest_ = 0;
}

std::int32_t TskSocket::ReplyCode(const std::string& line) const {
  const std::string_view code = std::string_view(line).substr(0, 3);
  if (code.empty() || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  std::int32_t value = 0;
  std::from_chars(code.data(), code.data() + code.size(), value);
  return value;
}

void TskSocket::Fail(TFailKind kind, std::string msg) {
  timeCounter_.Stop();
  if (OnError) OnError(*this, msg);
  switch (kind) {
    case TFailKind::Error: break;
    case TFailKind::Lost: Close(); break;
    case TFailKind::TimedOut:
      // Each lookup gives its request up before its wait's end is raised: only a blocking call may remain.
      if (CloseOnTimeOutError) {
        if (binding_.WSAIsBlocking()) binding_.WSACancelBlockingCall();
        Close();
      }
      throw ETimedOutError(MessageText(msgTimedOut));
    case TFailKind::Canceled: throw ECanceledError(MessageText(msgCanceled));
    case TFailKind::Tls:
      tls_.reset();
      Close();
      break;
  }
  throw ESocketError(msg);
}

void TskSocket::RaiseError(std::uint16_t number) {
  // A reset or ended connection, and a reply line that could not be read
  // whole, leave nothing usable on this socket.
  const bool lost = number == 10054 || number == msgConnectionClosed || number == msgReplyLineTooLong ||
                    number == msgZeroByteInReply;
  if (number != 0) Fail(lost ? TFailKind::Lost : TFailKind::Error, MessageText(number));
}

void TskSocket::DoTimeOut() { Fail(TFailKind::TimedOut, MessageText(msgTimedOut)); }

void TskSocket::DoCancel() { Fail(TFailKind::Canceled, MessageText(msgCanceled)); }

void TskSocket::Close() {
  if (!Connected()) return;
  events_.connectDone = false;
  if (OnClosing) OnClosing(*this);
  const platform::SocketHandle socket = std::exchange(socket_, platform::InvalidSocket);
  input_.clear();
  inputStart_ = 0;
  if (tls_ != nullptr) {
    // The closing alert is offered once; a peer that cannot take it now misses nothing it needs.
    tls_->Close();
    const std::string alert = tls_->TakeOutgoing();
    tls_.reset();
    if (!alert.empty()) binding_.send(socket, alert.data(), static_cast<int>(alert.size()), 0);
  }
  binding_.closesocket(socket);
  if (OnClosed) OnClosed(*this);
}

void TskSocket::Cancel() {
  events_.canceled = true;
  if (OnCancel) OnCancel(*this);
  if (pendingRequest_ != 0) binding_.WSACancelAsyncRequest(std::exchange(pendingRequest_, 0));
  Close();
}

void TskSocket::CheckServer() {
  if (Server.empty()) RaiseError(msgRemoteHostRequired);
}

void TskSocket::Open() {
  if (OnOpen) OnOpen(*this);
  CheckServer();
  if (binding_.WSAStartup(0x0101) != 0) RaiseError(msgInvalidWinsockVersion);
  ++startupCount_;
  LookupHost();
  LookupPort();
  const platform::SocketHandle socket = binding_.socket(candidates_.front().family, platform::SocketTypeStream, 0);
  if (socket == platform::InvalidSocket) RaiseError(static_cast<std::uint16_t>(binding_.WSAGetLastError()));
  socket_ = socket;
}

void TskSocket::HandleNotification(const platform::Notification& notification) {
  const std::uint16_t error = platform::NotificationError(notification.lParam);
  const bool current = notification.message == platform::SocketEventMessage
                           ? static_cast<platform::SocketHandle>(notification.handle) == socket_
                           : notification.handle == pendingRequest_ && pendingRequest_ != 0;
  // Completions of abandoned lookups and events of closed sockets are old news.
  if (!current) return;
  errorCode_ = error;
  events_.errorPending = error != 0;
  switch (notification.message) {
    case platform::AddressLookupMessage:
      events_.hostFound = true;
      candidates_ = notification.found;
      break;
    case platform::ServiceLookupMessage:
      events_.serviceFound = true;
      foundPort_ = notification.port;
      break;
    case platform::SocketEventMessage:
      if (error != 0) break;
      switch (platform::NotificationEvent(notification.lParam)) {
        case platform::EventRead: events_.readable = true; break;
        case platform::EventWrite: events_.writable = true; break;
        case platform::EventConnect: events_.connectDone = true; break;
        case platform::EventClose: events_.connectionClosed = true; break;
        default: break;
      }
      break;
    default:
      break;
  }
}

void TskSocket::WaitStep(bool block) {
  int timeout = 0;
  if (block) {
    timeout = timeCounter_.Timer().MillisecondsToNextTick();
    if (timeout < 0 || timeout > LongestWaitMs) timeout = LongestWaitMs;
    // A call's deadline ends the wait when it passes, not at the next tick.
    const int toDeadline = timeCounter_.MillisecondsToDeadline();
    if (toDeadline >= 0) timeout = std::min(timeout, toDeadline);
  }
  // The pump dispatches the thread's other messages while it waits.
  window_.Pump(timeout, [this](const platform::Notification& notification) { HandleNotification(notification); });
  timeCounter_.Timer().DeliverDue();
}

template <class Done>
void TskSocket::WaitUntil(Done done) {
  while (!done()) WaitStep();
}

template <class Done>
void TskSocket::Await(TWaitKind kind, Done done) {
  timeCounter_.Start();
  WaitUntil([&] { return done() || events_.canceled || timeCounter_.TimedOut(); });
  timeCounter_.Stop();
  RaiseWaitEnd(kind);
}

// The one place that orders the ends of a wait when more than one holds:
// - the host lookup: a reported error, then the time-out, then Cancel;
// - a wait for the peer (the connect, the first bytes of a reply or block):
//   Cancel, then the time-out, then, for the first bytes, a reported error
//   (a refused connect is seen only through the time-out);
// - a transfer (sending, reading the rest of a line or block): the time-out,
//   then Cancel.
void TskSocket::RaiseWaitEnd(TWaitKind kind) {
  switch (kind) {
    case TWaitKind::HostLookup:
      if (events_.errorPending) RaiseError(errorCode_);
      if (timeCounter_.TimedOut()) DoTimeOut();
      if (events_.canceled) DoCancel();
      break;
    case TWaitKind::Connect:
    case TWaitKind::FirstRead:
      if (events_.canceled) DoCancel();
      if (timeCounter_.TimedOut()) DoTimeOut();
      if (kind == TWaitKind::FirstRead && events_.errorPending) RaiseError(errorCode_);
      break;
    case TWaitKind::Transfer:
      if (timeCounter_.TimedOut()) DoTimeOut();
      if (events_.canceled) DoCancel();
      break;
  }
}

void TskSocket::LookupHost() {
  const std::string host = HostOfServer(Server);
  // Longer names are beyond what a lookup accepts.
  if (host.size() > LongestHostName) RaiseError(platform::ErrorHostNotFound);
  candidates_.clear();
  platform::SocketAddressIn address;
  address.address = binding_.inet_addr(host);
  hostLookedUp_ = address.address == platform::AddressNone;
  if (!hostLookedUp_) {
    candidates_.push_back(address);
    address_ = address.address;
    return;
  }
  // Names and IPv6 addresses: every address the resolver gives, in its order.
  pendingRequest_ = binding_.WSAAsyncGetAddrInfo(window_, platform::AddressLookupMessage, host);
  if (pendingRequest_ == 0) RaiseError(static_cast<std::uint16_t>(binding_.WSAGetLastError()));
  timeCounter_.Start();
  WaitUntil([this] { return events_.hostFound || timeCounter_.TimedOut() || events_.canceled; });
  timeCounter_.Stop();
  pendingRequest_ = 0;
  RaiseWaitEnd(TWaitKind::HostLookup);
  WaitStep(false);
  if (candidates_.empty()) RaiseError(msgErrorResolvingHost);
  const platform::SocketAddressIn& first = candidates_.front();
  address_ = first.family == platform::AddressFamilyInet ? first.address : 0;
}

void TskSocket::LookupPort() {
  const std::uint16_t port = ExplicitPort(Server);
  if (port != 0) {
    port_ = port;
    return;
  }
  if (events_.canceled) DoCancel();
  pendingRequest_ = binding_.WSAAsyncGetServByName(window_, platform::ServiceLookupMessage, ServiceName, "tcp");
  if (pendingRequest_ != 0) {
    timeCounter_.Start();
    WaitUntil([this] { return events_.serviceFound || events_.canceled || timeCounter_.TimedOut(); });
    timeCounter_.Stop();
    pendingRequest_ = 0;
    if (!events_.errorPending && !timeCounter_.TimedOut()) {
      if (events_.canceled) DoCancel();
      port_ = binding_.htons(foundPort_);
      return;
    }
  }
  // A failed or timed-out lookup falls back; a time-out stays set and ends the
  // connect that follows.
  port_ = DefaultPort;
}

void TskSocket::Connect() {
  // Each address has the whole time-out; a refusal or a time-out moves on to
  // the next, and the last one's ends the connect as a single address's does.
  // A time-out left by the service lookup ends the first attempt as before.
  const bool timedOutBefore = timeCounter_.TimedOut();
  for (std::size_t next = 0;; ++next) {
    if (next > 0) OpenAnotherSocket(candidates_[next].family);
    const bool last = timedOutBefore || next + 1 >= candidates_.size();
    if (ConnectTo(candidates_[next], last)) return;
  }
}

bool TskSocket::ConnectTo(platform::SocketAddressIn address, bool last) {
  if (events_.canceled) DoCancel();
  events_.errorPending = false;
  if (binding_.WSAAsyncSelect(socket_, window_, platform::SocketEventMessage, SocketEvents) != 0) {
    RaiseError(static_cast<std::uint16_t>(binding_.WSAGetLastError()));
  }
  timeCounter_.Start();
  address.port = binding_.htons(port_);
  if (binding_.connect(socket_, address) != 0) {
    const int code = binding_.WSAGetLastError();
    if (code != platform::ErrorWouldBlock && last) RaiseError(static_cast<std::uint16_t>(code));
    if (code != platform::ErrorWouldBlock) return false;
  }
  // A refused connection reports an error here, which ends the wait only when
  // another address is left to try.
  WaitUntil([&] {
    return events_.connectDone || events_.canceled || timeCounter_.TimedOut() || (events_.errorPending && !last);
  });
  timeCounter_.Stop();
  if (!last && !events_.connectDone && !events_.canceled) {
    timeCounter_.SetTimedOut(false);
    return false;
  }
  RaiseWaitEnd(TWaitKind::Connect);
  // Which of a looked-up host's addresses answered (an IPv4 address written in
  // Server says so itself).
  if (hostLookedUp_) Log("Connected to " + AddressText(address) + ":" + std::to_string(port_));
  return true;
}

void TskSocket::OpenAnotherSocket(int family) {
  binding_.closesocket(std::exchange(socket_, platform::InvalidSocket));
  events_.errorPending = false;
  const platform::SocketHandle socket = binding_.socket(family, platform::SocketTypeStream, 0);
  if (socket == platform::InvalidSocket) RaiseError(static_cast<std::uint16_t>(binding_.WSAGetLastError()));
  socket_ = socket;
}

void TskSocket::SendBytes(const char* data, std::size_t size, bool restartOnProgress) {
  if (tls_ == nullptr) {
    SendRaw(data, size, restartOnProgress);
    return;
  }
  platform::TlsSession& session = *tls_;
  const auto result = RunTls(session, [&] { return session.Write(data, size); }, restartOnProgress);
  // A send cut by the time-out or Cancel is raised by the caller, as without TLS.
  if (result != platform::TlsSession::Result::Done && !timeCounter_.TimedOut() && !events_.canceled) {
    RaiseTlsFailure(session.Failure());
  }
}

void TskSocket::SendRaw(const char* data, std::size_t size, bool restartOnProgress) {
  std::size_t sent = 0;
  while (sent < size && !timeCounter_.TimedOut() && !events_.canceled) {
    const int count = binding_.send(socket_, data + sent, static_cast<int>(std::min<std::size_t>(size - sent, 1 << 30)), 0);
    if (count >= 0) {
      sent += static_cast<std::size_t>(count);
      if (restartOnProgress && count > 0) timeCounter_.Start();
      continue;
    }
    const int code = binding_.WSAGetLastError();
    if (code == platform::ErrorWouldBlock) {
      events_.writable = false;
      WaitUntil([this] { return events_.writable || events_.canceled || timeCounter_.TimedOut(); });
    } else if (!events_.canceled) {
      RaiseError(static_cast<std::uint16_t>(code));
    }
  }
}

void TskSocket::SendLine(const std::string& line, const std::optional<std::string>& logText) {
  if (!Connected()) RaiseError(msgNotConnected);
  // A line break inside would put a second command on the wire.
  if (line.find_first_of("\r\n") != std::string::npos) RaiseError(msgLineBreakInCommand);
  const std::string data = line + "\r\n";
  timeCounter_.Start();
  SendBytes(data.data(), data.size(), false);
  timeCounter_.Stop();
  RaiseWaitEnd(TWaitKind::Transfer);
  Log(logText.value_or(line));
}

bool TskSocket::ReceiveMore(std::size_t maximum) {
  if (inputStart_ == input_.size()) {
    input_.clear();
    inputStart_ = 0;
  }
  const std::size_t old = input_.size();
  input_.resize(old + maximum);
  // A receive answers the readable event; the next comes when more has arrived.
  // A TLS session that still holds bytes may not receive at all, so it answers the event itself.
  if (tls_ == nullptr) events_.readable = false;
  const int count = tls_ != nullptr ? ReceiveDecrypted(input_.data() + old, maximum)
                                    : binding_.recv(socket_, input_.data() + old, static_cast<int>(maximum), 0);
  input_.resize(old + static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0) {
    events_.lastReceiveEmpty = false;
    return true;
  }
  if (count == 0) {
    events_.lastReceiveEmpty = true;
    return false;
  }
  events_.lastReceiveEmpty = false;
  // The TLS path raises its own errors and gives -1 only for "nothing yet".
  const int code = tls_ != nullptr ? platform::ErrorWouldBlock : binding_.WSAGetLastError();
  if (code != platform::ErrorWouldBlock && !events_.canceled) RaiseError(static_cast<std::uint16_t>(code));
  return false;
}

int TskSocket::ReceiveDecrypted(char* buffer, std::size_t size) {
  using Result = platform::TlsSession::Result;
  platform::TlsSession& session = *tls_;
  std::size_t count = 0;
  switch (RunTls(session, [&] { return session.Read(buffer, size, count); }, false)) {
    case Result::Done: return static_cast<int>(count);
    case Result::Closed:
      // The peer's closing alert, or its end of the connection, ends the connection as a closed socket would.
      events_.connectionClosed = true;
      return 0;
    default: return -1;
  }
}

template <class Step>
platform::TlsSession::Result TskSocket::RunTls(platform::TlsSession& session, Step step, bool restartOnProgress) {
  using Result = platform::TlsSession::Result;
  char records[TlsRecordAreaSize];
  for (;;) {
    const Result result = step();
    const std::string outgoing = session.TakeOutgoing();
    if (!outgoing.empty()) SendRaw(outgoing.data(), outgoing.size(), restartOnProgress);
    if (result == Result::Failed) RaiseTlsFailure(session.Failure());
    if (result != Result::NeedInput || timeCounter_.TimedOut() || events_.canceled) return result;
    events_.readable = false;
    const int got = binding_.recv(socket_, records, static_cast<int>(sizeof records), 0);
    if (got == 0) return Result::Closed;
    if (got < 0) {
      const int code = binding_.WSAGetLastError();
      if (code != platform::ErrorWouldBlock && !events_.canceled) RaiseError(static_cast<std::uint16_t>(code));
      return Result::NeedInput;
    }
    session.PutReceived(records, static_cast<std::size_t>(got));
    if (restartOnProgress) timeCounter_.Start();
  }
}

void TskSocket::RaiseTlsFailure(const platform::TlsFailure& failure) {
  std::string msg;
  switch (failure.fault) {
    case platform::TlsFault::CertificateRefused: msg = MessageText(msgTlsCertificateRefused, failure.detail); break;
    case platform::TlsFault::HostNameMismatch: msg = MessageText(msgTlsHostNameMismatch); break;
    case platform::TlsFault::CAFileUnreadable: msg = MessageText(msgTlsCAFileUnreadable, failure.detail); break;
    case platform::TlsFault::ProtocolError:
    case platform::TlsFault::None: msg = MessageText(msgTlsFailed, failure.detail); break;
  }
  RaiseTlsError(msg);
}

void TskSocket::RaiseTlsError(std::string msg) { Fail(TFailKind::Tls, std::move(msg)); }

void TskSocket::StartTls(const platform::TlsSettings& settings) {
  if (!Connected()) RaiseError(msgNotConnected);
  // Bytes that came before the handshake were not protected by it; taking
  // them as the server's would let anyone on the way answer for it.
  if (inputStart_ < input_.size()) RaiseTlsError(MessageText(msgTlsDataBeforeHandshake));
  std::unique_ptr<platform::TlsSession> session = platform::NewTlsSession(settings);
  try {
    Handshake(*session);
  } catch (...) {
    // Whatever ended the handshake, nothing more may go over this connection in the clear.
    Close();
    throw;
  }
  tls_ = std::move(session);
  Log("TLS started: " + tls_->PeerDescription());
}

void TskSocket::Handshake(platform::TlsSession& session) {
  using Result = platform::TlsSession::Result;
  timeCounter_.Start();
  for (;;) {
    const Result result = RunTls(session, [&] { return session.Handshake(); }, true);
    RaiseWaitEnd(TWaitKind::Transfer);
    if (result == Result::Done) break;
    if (result == Result::Closed) RaiseTlsError(MessageText(msgTlsClosedInHandshake));
    Await(TWaitKind::FirstRead,
          [this] { return events_.readable || events_.connectionClosed || events_.errorPending; });
  }
  timeCounter_.Stop();
}

std::string TskSocket::SecurityInfo() const { return tls_ != nullptr ? tls_->PeerDescription() : std::string(); }

void TskSocket::FirstReadWait() {
  // The reply is waited for before anything is received: a receive tried
  // first mostly finds nothing yet, and one that finds the reply leaves its
  // readable event queued, which the next reply then answers with a receive
  // that finds nothing. Bytes left from the previous read end the wait at
  // once, and so does a connection the peer has closed: the read that follows
  // takes what is left and then finds the end. Under TLS a receive comes
  // first: the session may hold bytes that no readable event announces, and
  // by the time a command is encrypted and sent its reply has mostly come, so
  // the receive saves the wait.
  if (tls_ != nullptr && inputStart_ == input_.size() && !events_.canceled && !timeCounter_.TimedOut()) {
    ReceiveMore(ReplyAreaSize);
  }
  Await(TWaitKind::FirstRead, [this] {
    return inputStart_ < input_.size() || events_.readable || events_.connectionClosed || events_.errorPending;
  });
}

std::int32_t TskSocket::ReadReply(std::string& line) {
  if (!Connected()) RaiseError(msgNotConnected);
  FirstReadWait();
  timeCounter_.Start();
  line.clear();
  events_.lastReceiveEmpty = false;
  std::int32_t code = -1;
  try {
    std::size_t scanned = 0;
    std::size_t lineFeed = std::string::npos;
    for (;;) {
      const std::size_t available = input_.size() - inputStart_;
      const std::size_t limit = std::min(available, ReplyAreaSize);
      const void* hit = std::memchr(input_.data() + inputStart_ + scanned, '\n', limit - scanned);
      if (hit != nullptr) {
        lineFeed = static_cast<std::size_t>(static_cast<const char*>(hit) - input_.data());
        break;
      }
      scanned = limit;
      if (available >= ReplyAreaSize) RaiseError(msgReplyLineTooLong);
      if (events_.canceled || timeCounter_.TimedOut() || PeerEnded()) break;
      if (ReceiveDue() && ReceiveMore(ReplyAreaSize)) continue;
      if (!PeerEnded()) WaitStep();
    }
    timeCounter_.Stop();
    if (lineFeed != std::string::npos) {
      std::string_view text(input_.data() + inputStart_, lineFeed - inputStart_ + 1);
      inputStart_ = lineFeed + 1;
      if (text.find('\0') != std::string_view::npos) RaiseError(msgZeroByteInReply);
      const auto kept = text.find_last_not_of("\r\n");
      line.assign(text.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
      code = ReplyCode(line);
    }
    RaiseWaitEnd(TWaitKind::Transfer);
    if (lineFeed == std::string::npos) {
      // The peer ended the connection: with nothing said that is the failure;
      // after part of a line the read gives -1. Either way nothing can follow.
      if (inputStart_ == input_.size()) RaiseError(msgConnectionClosed);
      Close();
    }
  } catch (...) {
    Log(line);
    throw;
  }
  Log(line);
  return code;
}

void TskSocket::FireProgress(std::int64_t transferred, std::int64_t expected) {
  if (!OnProgress) return;
  const std::int32_t perc = expected < 1 ? -1 : Percent(transferred, expected);
  OnProgress(*this, perc, static_cast<std::int32_t>(transferred));
}

void TskSocket::ReadData(TMemoryStream& stream, std::int32_t expected) {
  if (!Connected()) RaiseError(msgNotConnected);
  std::int64_t expectedBytes = expected;
  if (SizeInLines && expected != -1) expectedBytes = std::int64_t{expected} * 76;
  stream.Seek(0, SeekOrigin::End);
  TIncomingBlock block(stream);
  try {
    FirstReadWait();
    timeCounter_.Start();
    while (!block.Ended()) {
      const bool buffered = inputStart_ < input_.size();
      if (!buffered && !events_.canceled && !timeCounter_.TimedOut() && ReceiveDue()) ReceiveMore(DataAreaSize);
      FireProgress(static_cast<std::int64_t>(block.Size()), expectedBytes);
      if (inputStart_ < input_.size()) {
        inputStart_ += block.Take(std::string_view(input_).substr(inputStart_));
        if (MaxBlockSize > 0 && block.LeastContent() > static_cast<std::uint64_t>(MaxBlockSize)) RaiseBlockTooLarge();
        timeCounter_.Start();
        continue;
      }
      if (events_.canceled || timeCounter_.TimedOut() || PeerEnded()) break;
      WaitStep();
    }
    timeCounter_.Stop();
    RaiseWaitEnd(TWaitKind::Transfer);
    if (!block.Ended()) RaiseError(msgConnectionClosed);
    block.Join();
  } catch (const ETimedOutError&) {
    block.Discard();
    throw;
  } catch (...) {
    // The rest of a block half read would be taken for the replies to come.
    block.Discard();
    Close();
    throw;
  }
}

void TskSocket::RaiseBlockTooLarge() { Fail(TFailKind::Lost, MessageText(msgBlockTooLarge, std::to_string(MaxBlockSize))); }

void TskSocket::SendStream(TStream& stream) {
  stream.SetPosition(0);
  if (!LogFileName.empty() && SuppressBody) LogLines.push_back("Message body suppressed.");
  const std::int64_t size = stream.Size();
  TDotStuffer stuffer;
  char chunk[SendChunkSize];
  std::string stuffed;
  std::size_t count = 0;
  do {
    count = stream.Read(chunk, SendChunkSize);
    if (!LogFileName.empty() && !SuppressBody) LogLines.emplace_back(chunk, count);
    stuffed.clear();
    stuffer.Stuff(std::string_view(chunk, count), stuffed);
    timeCounter_.Start();
    SendBytes(stuffed.data(), stuffed.size(), true);
    timeCounter_.Stop();
    const std::int64_t position = stream.Position();
    if (OnProgress) OnProgress(*this, size > 0 ? Percent(position, size) : 100, static_cast<std::int32_t>(position));
  } while (count == SendChunkSize && !timeCounter_.TimedOut() && !events_.canceled);
  RaiseWaitEnd(TWaitKind::Transfer);
  if (OnProgress) OnProgress(*this, 0, 0);
}

}  // namespace nx
