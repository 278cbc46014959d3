// The Schannel session against the project's news server over TLS from the
// first byte (NNTP_TLS_PORT, its authority in NNTP_CA_FILE), and against a
// loopback peer that answers the handshake with garbage or hangs up. Run
// under Wine; exits 77 (skipped) when no TLS server is configured.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/TlsSession.h"
#include "platform/win32/ServerCertificate.h"

namespace {

using nx::platform::TlsFault;
using nx::platform::TlsSession;
using Result = TlsSession::Result;

// Shared by all the cases; main reads failed after the last of them to choose the exit code.
int passed = 0;
int failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// An unset variable and an empty one both give "", which main treats as not configured.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A Unix path from the runner as Wine's drive Z: names it.
std::string WindowsPath(std::string path) {
  // Only an absolute Unix path is changed: "/tmp/ca.pem" becomes "Z:\tmp\ca.pem". An empty path
  // stays empty, which main relies on when it decides whether a server is configured.
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return "Z:" + path;
}

// The caller owns the returned socket. INVALID_SOCKET means that no connection was made, and
// nothing is left open then.
SOCKET ConnectLoopback(int port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  // The limit is in milliseconds, so 20 seconds. When it runs out, recv returns an error, which
  // Receive reports just like a hang-up.
  DWORD timeout = 20000;  // nothing here may wait for ever
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  return s;
}

// One TLS connection: the session with blocking socket calls around it.
class Connection {
 public:
  // The session is created even if the connection failed; Connected tells the two apart. Without a
  // socket Receive fails at once, so Handshake does not hang.
  Connection(int port, const nx::platform::TlsSettings& settings)
      : socket_(ConnectLoopback(port)), tls_(nx::platform::NewTlsSession(settings)) {}
  // Closes the socket without a closing alert. A case that wants the alert sent calls Close first.
  ~Connection() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }

  bool Connected() const { return socket_ != INVALID_SOCKET; }
  TlsSession& Tls() { return *tls_; }

  // Drives the handshake to its end; Done or Failed (or Closed when the peer hung up).
  Result Handshake() {
    // Each round takes one step of the session, sends what it produced and feeds it more bytes
    // only if it asks. The client speaks first, so the first round normally sends its opening
    // message before anything has been received.
    for (;;) {
      const Result result = tls_->Handshake();
      // Sending comes before the result is looked at, because the last step may also leave bytes
      // to send: the client's final message, or an alert after a failure.
      Send();
      if (result != Result::NeedInput) return result;
      if (!Receive()) return Result::Closed;
    }
  }

  // The next line without its CR LF; "" once the session has ended.
  std::string ReadLine() {
    for (;;) {
      const std::size_t end = plain_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = plain_.substr(0, end);
        plain_.erase(0, end + 2);
        return line;
      }
      char buffer[1000];  // smaller than a record: a record is read in several parts
      std::size_t count = 0;
      lastRead_ = tls_->Read(buffer, sizeof buffer, count);
      if (lastRead_ == Result::Done) {
        plain_.append(buffer, count);
        // A full buffer from a larger record leaves the rest in the session.
        if (count == sizeof buffer && tls_->PlainPending()) ++heldAfterFullRead_;
      } else if (lastRead_ != Result::NeedInput || (Send(), !Receive())) {
        return {};
      }
    }
  }

  // The lines of a multi-line answer up to its closing dot.
  std::string ReadBlock() {
    // Lines are joined with LF alone, and the dot is dropped. A line that begins with a doubled
    // dot is kept as it came.
    std::string block;
    for (std::string line = ReadLine(); line != "." && lastRead_ != Result::Closed && lastRead_ != Result::Failed;
         line = ReadLine()) {
      block += line + "\n";
    }
    return block;
  }

  // Returns only the first line of the answer. After a command with a multi-line answer the caller
  // must also call ReadBlock, or the next command would take a leftover line for its own answer.
  std::string Command(const std::string& line) {
    tls_->Write((line + "\r\n").data(), line.size() + 2);
    Send();
    return ReadLine();
  }

  Result LastRead() const { return lastRead_; }
  int HeldAfterFullRead() const { return heldAfterFullRead_; }

  // Queues the closing alert and sends it; the number of bytes it took.
  std::size_t Close() {
    // The order counts: the session queues its alert, Send puts it on the wire, and only then is
    // the sending side shut down. The receiving side stays open until the destructor.
    tls_->Close();
    const std::size_t size = Send();
    shutdown(socket_, SD_SEND);
    return size;
  }

 private:
  // Empties the session's outgoing queue. Zero means that the session had nothing to send, which
  // the closing check in ReadsNewsOverTls uses.
  std::size_t Send() {
    const std::string bytes = tls_->TakeOutgoing();
    if (!bytes.empty()) send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
    return bytes.size();
  }

  bool Receive() {
    char records[16384];
    // One recv may bring part of a record or several at once; the bytes are passed on as they
    // come, and the session finds the record boundaries. Zero is an orderly close and a negative
    // value an error or time-out, both reported as false.
    const int got = recv(socket_, records, sizeof records, 0);
    if (got <= 0) return false;
    tls_->PutReceived(records, static_cast<std::size_t>(got));
    return true;
  }

  SOCKET socket_;
  std::unique_ptr<TlsSession> tls_;
  std::string plain_;
  Result lastRead_ = Result::Done;
  int heldAfterFullRead_ = 0;
};

// With a start position of 0, rfind can match only at the beginning, so the rest of the text is
// not searched.
bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

void ReadsNewsOverTls(int port, const std::string& caFile) {
  Connection c(port, {"127.0.0.1", true, caFile});
  Check(c.Connected(), "connect to the TLS port");
  Check(c.Handshake() == Result::Done, "handshake with the authority from the CA file: " + c.Tls().Failure().detail);
  const std::string info = c.Tls().PeerDescription();
  std::printf("negotiated: %s\n", info.c_str());
  Check((StartsWith(info, "TLSv1.3 TLS_") || StartsWith(info, "TLSv1.2 TLS_")) && info.find(' ', 8) == std::string::npos,
        "protocol and cipher: " + info);
  Check(c.Tls().VerificationResult().fault == TlsFault::None, "verification result of an accepted certificate");
  const std::string greeting = c.ReadLine();
  Check(StartsWith(greeting, "200") || StartsWith(greeting, "201"), "greeting: " + greeting);
  Check(StartsWith(c.Command("GROUP test.one"), "211 "), "GROUP test.one");
  Check(StartsWith(c.Command("LIST ACTIVE test.*"), "215"), "LIST ACTIVE");
  const std::string groups = c.ReadBlock();
  Check(groups.find("test.one ") != std::string::npos && groups.find("test.big ") != std::string::npos,
        "the group list: " + groups);
  // An article of many records, read a little at a time.
  const std::string selected = c.Command("GROUP test.big");
  Check(StartsWith(selected, "211 "), "GROUP test.big: " + selected);
  const std::string first = selected.substr(selected.find(' ', 4) + 1, selected.find(' ', selected.find(' ', 4) + 1) -
                                                                             selected.find(' ', 4) - 1);
  Check(StartsWith(c.Command("ARTICLE " + first), "220 "), "ARTICLE " + first);
  const std::string article = c.ReadBlock();
  Check(article.size() > 50000 && article.find("\nMessage-ID: ") != std::string::npos,
        "a large article arrives whole: " + std::to_string(article.size()) + " bytes");
  Check(c.HeldAfterFullRead() > 0, "the session says it holds the rest of a record read in parts");
  Check(!c.Tls().PlainPending(), "the session holds nothing once the article's last record is read");
  Check(StartsWith(c.Command("QUIT"), "205"), "QUIT");
  // The server's closing alert (or its hang-up) ends the session; ours goes out.
  Check(c.ReadLine().empty(), "nothing after the closing answer");
  std::printf("after QUIT the read gave %s\n", c.LastRead() == Result::Closed ? "Closed (closing alert)" : "no more bytes");
  Check(c.Close() > 0, "the closing alert is queued");
  Check(c.Tls().PeerDescription() == info, "the description outlives the close");
}

// A root of no concern to the news server.
constexpr char OtherAuthority[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBjzCCATWgAwIBAgIUF0kikYWP5xqYdtNBDgDajlNFEHswCgYIKoZIzj0EAwIw\n"
    "HDEaMBgGA1UEAwwRQW5vdGhlciBhdXRob3JpdHkwIBcNMjYxMjE1MjEzMTEwWhgP\n"
    "MjEyNjExMjEyMTMxMTBaMBwxGjAYBgNVBAMMEUFub3RoZXIgYXV0aG9yaXR5MFkw\n"
    "EwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEnDU6kF1RZ9BYXZufeWswEPHmwfkos6dX\n"
    "OxmY4Qhhk8qhDYo6df/ozicJapZ4sM4UpM+y/59ZtHHoL8+yOQz696NTMFEwHQYD\n"
    "VR0OBBYEFB+NQiUaaVDNld1GaI7qMeBT7srAMB8GA1UdIwQYMBaAFB+NQiUaaVDN\n"
    "ld1GaI7qMeBT7srAMA8GA1UdEwEB/wQFMAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIh\n"
    "AMdmFSoZgM+C5OJ6/PGn4AS03lQHVazTP2nYnyR1yEFYAiAdRK/VWbiIb9AQ7yrK\n"
    "LwvD44zeuwYWyDVlxbfDD9nw8Q==\n"
    "-----END CERTIFICATE-----\n";

// path with text as its content, in the temporary folder.
std::string WriteTempFile(const char* name, const std::string& text) {
  char folder[MAX_PATH];
  // The folder comes back with a trailing backslash, so the name can be appended directly. A file
  // of the same name is overwritten.
  GetTempPathA(sizeof folder, folder);
  const std::string path = std::string(folder) + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char block[4096];
  // The last block is usually short, so only the bytes actually read are appended.
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  std::fclose(file);
  return text;
}

enum class Roots { None, NewsAuthority, OtherAuthority, Both };

// One row of the table in JudgesTheCertificate. An expected fault of None means that the handshake
// must succeed; another value is the fault it must fail with.
struct CertificateCase {
  const char* name;
  const char* host;
  bool verify;
  Roots roots;
  TlsFault expected;
};

// Each case gets a connection and a session of its own, since a handshake settles the fate of a
// session. Trust and name are varied separately, so a wrong name under the right authority must
// give a different fault from an unknown authority.
void JudgesTheCertificate(int port, const std::string& caFile) {
  const CertificateCase cases[] = {
      {"unknown authority", "127.0.0.1", true, Roots::None, TlsFault::CertificateRefused},
      {"another authority in the CA file", "127.0.0.1", true, Roots::OtherAuthority, TlsFault::CertificateRefused},
      {"authority from the CA file, address", "127.0.0.1", true, Roots::NewsAuthority, TlsFault::None},
      {"authority from the CA file, name", "news.newsvane.test", true, Roots::NewsAuthority, TlsFault::None},
      {"authority second in the CA file", "127.0.0.1", true, Roots::Both, TlsFault::None},
      {"a name the certificate lacks", "localhost", true, Roots::NewsAuthority, TlsFault::HostNameMismatch},
      {"an address the certificate lacks", "127.0.0.2", true, Roots::NewsAuthority, TlsFault::HostNameMismatch},
      {"not verified", "localhost", false, Roots::None, TlsFault::None},
  };
  const std::string other = WriteTempFile("other-authority.pem", OtherAuthority);
  // The foreign certificate comes first, so the case passes only if the session reads on to the
  // second one in the file.
  const std::string both = WriteTempFile("both-authorities.pem", OtherAuthority + ReadFile(caFile));
  for (const CertificateCase& c : cases) {
    const std::string roots = c.roots == Roots::NewsAuthority    ? caFile
                              : c.roots == Roots::OtherAuthority ? other
                              : c.roots == Roots::Both           ? both
                                                                 : "";
    Connection connection(port, {c.host, c.verify, roots});
    const Result result = connection.Handshake();
    const nx::platform::TlsFailure failure = connection.Tls().Failure();
    if (c.expected == TlsFault::None) {
      Check(result == Result::Done, std::string(c.name) + ": accepted; got " + failure.detail);
      // "20" covers both greetings, 200 and 201. Reading one shows that data really flows after
      // the accepted handshake.
      Check(StartsWith(connection.ReadLine(), "20"), std::string(c.name) + ": greeting");
      connection.Close();
      continue;
    }
    // The fault is compared as well as the result, so a handshake that broke for some other reason
    // does not count as a refusal.
    Check(result == Result::Failed && failure.fault == c.expected,
          std::string(c.name) + ": refused with the right fault; got " + failure.detail);
    Check(connection.Tls().VerificationResult().fault == c.expected, std::string(c.name) + ": verification result");
    if (c.expected == TlsFault::CertificateRefused) {
      // The wording of the reason is printed for the reader; the check asks only that there is
      // one.
      std::printf("%s: refused, %s\n", c.name, failure.detail.c_str());
      Check(!failure.detail.empty(), std::string(c.name) + ": a reason");
    }
    Check(connection.Tls().PeerDescription().empty(), std::string(c.name) + ": no description");
  }
}

// Covers a path that does not exist and a file that can be read but holds no certificate. Both
// must give the same fault, with the path as its detail.
void RefusesAnUnreadableCaFile(int port) {
  const std::string notPem = WriteTempFile("not-a-certificate.pem", "no certificate here\n");
  for (const std::string& path : {std::string("Z:\\nonexistent\\ca.pem"), notPem}) {
    Connection c(port, {"127.0.0.1", true, path});
    // The session is stepped directly. Connection::Handshake would send and empty the outgoing
    // queue, and the check that nothing was queued would then prove nothing.
    const Result result = c.Tls().Handshake();
    Check(result == Result::Failed && c.Tls().Failure().fault == TlsFault::CAFileUnreadable &&
              c.Tls().Failure().detail == path,
          "an unusable CA file fails the first step: " + path);
    Check(c.Tls().TakeOutgoing().empty(), "nothing is sent with an unusable CA file");
  }
}

// A loopback peer that runs answer on the first connection it accepts.
class FakePeer {
 public:
  // When the constructor returns, the port is known and already listening, so a client may connect
  // at once, even before the thread has reached accept.
  explicit FakePeer(std::function<void(SOCKET)> answer) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in address is still zero, which lets the system pick a free one; getsockname then
    // reads back which it was.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 1);
    thread_ = std::thread([this, answer] {
      const SOCKET peer = accept(listener_, nullptr, nullptr);
      if (peer == INVALID_SOCKET) return;
      // The peer's socket is closed as soon as answer returns, so an answer that returns early
      // acts as a hang-up.
      answer(peer);
      closesocket(peer);
    });
  }
  ~FakePeer() {
    // Waits for answer to return and, before that, for a client to connect: a test that creates a
    // peer must also connect to it, or this never ends. The listener is closed only once the
    // thread no longer uses it.
    thread_.join();
    closesocket(listener_);
  }
  int Port() const { return port_; }

 private:
  SOCKET listener_;
  int port_ = 0;
  std::thread thread_;
};

void FailsOnABrokenHandshake() {
  {
    // The peer is declared before the connection and so destroyed after it. The client's socket is
    // thus closed first, which releases a recv still waiting in the peer and lets the join finish.
    FakePeer peer([](SOCKET s) {
      char hello[512];
      recv(s, hello, sizeof hello, 0);
      const char garbage[] = "200 news server ready, but no TLS here\r\n";
      // The size less one leaves out the terminating null, so only the text itself is sent.
      send(s, garbage, sizeof garbage - 1, 0);
      recv(s, hello, sizeof hello, 0);  // until the client hangs up
    });
    Connection c(peer.Port(), {"127.0.0.1", true, ""});
    const Result result = c.Handshake();
    Check(result == Result::Failed && c.Tls().Failure().fault == TlsFault::ProtocolError &&
              StartsWith(c.Tls().Failure().detail, "handshake failed: "),
          "garbage instead of a handshake fails it: " + c.Tls().Failure().detail);
    c.Close();
  }
  {
    // The start of a record, then the peer hangs up: the session waits for the rest.
    FakePeer peer([](SOCKET s) {
      char hello[512];
      recv(s, hello, sizeof hello, 0);
      const char partial[] = "\x16\x03\x03\x00\x40\x02\x00\x00";
      // The bytes include zeros, so the length comes from sizeof, less the terminator: eight
      // bytes. A string length function would stop at the first zero.
      send(s, partial, sizeof partial - 1, 0);
    });
    Connection c(peer.Port(), {"127.0.0.1", true, ""});
    // Connection::Handshake gives Closed because recv found the end of the stream. The session was
    // never told of that, so another direct step still asks for input instead of failing.
    Check(c.Handshake() == Result::Closed && c.Tls().Handshake() == Result::NeedInput,
          "a partial record before the peer hangs up leaves the handshake waiting");
  }
}

void ReadsAddresses() {
  const struct {
    const char* text;
    // Four bytes for IPv4 and sixteen for IPv6, in network order; empty if the text is no address.
    // Strings with zeros inside are built with an explicit length. For "fe80::a:b" the double
    // colon fills ten bytes: 2 + 10 + 4 = 16.
    std::string bytes;
  } cases[] = {
      {"127.0.0.1", std::string("\x7f\0\0\x01", 4)},
      {"::1", std::string(15, '\0') + "\x01"},
      {"[::1]", std::string(15, '\0') + "\x01"},
      {"fe80::a:b", "\xfe\x80" + std::string(10, '\0') + std::string("\0\x0a\0\x0b", 4)},
      {"1:2:3:4:5:6:7:8", std::string("\0\1\0\2\0\3\0\4\0\5\0\6\0\7\0\x08", 16)},
      {"1.2.3", ""},
      {"256.1.1.1", ""},
      {"1.2.3.4.", ""},
      {"1:2:3:4:5:6:7:8:9", ""},
      {"1::2::3", ""},
      {"news.newsvane.test", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    Check(nx::platform::IpAddressBytes(c.text) == c.bytes, std::string("address bytes of \"") + c.text + "\"");
  }
}

}  // namespace

int main() {
  WSADATA data;
  // Comes before the first case, since both the fake peers and the client connections need
  // sockets.
  WSAStartup(MAKEWORD(2, 2), &data);
  ReadsAddresses();
  FailsOnABrokenHandshake();
  const std::string port = Env("NNTP_TLS_PORT");
  const std::string caFile = WindowsPath(Env("NNTP_CA_FILE"));
  // Both settings are needed: without the authority file the server's certificate could not be
  // accepted in the verified cases.
  const bool server = !port.empty() && !caFile.empty();
  if (server) {
    ReadsNewsOverTls(std::atoi(port.c_str()), caFile);
    JudgesTheCertificate(std::atoi(port.c_str()), caFile);
    RefusesAnUnreadableCaFile(std::atoi(port.c_str()));
  } else {
    std::printf("NNTP_TLS_PORT / NNTP_CA_FILE not set: the news server cases are skipped\n");
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  WSACleanup();
  // Tested before the skip code, so a failure in the cases that need no server is reported as 1
  // even if the server cases were skipped.
  if (failed > 0) return 1;
  return server ? 0 : 77;
}
