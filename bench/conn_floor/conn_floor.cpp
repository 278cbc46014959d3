// The floor under conn_bench's fetch: what the server and the command sequence
// allow, timed with a bare client that does nothing else.
//   conn_floor HOST PORT GROUP COUNT [TLS_PORT CA_FILE]
// prints "floor <seconds>": GROUP, then for each of the first COUNT articles
// STAT n, HEAD and ARTICLE, the sequence the news object sends, each
// multi-line answer read to its terminating "." line and nothing decoded; with
// a TLS port also "tls-floor <seconds>", the same over TLS from the first byte
// (OpenSSL, the server checked against CA_FILE and HOST). Blocking socket I/O;
// like our socket layer it asks for a quick acknowledgement after every
// receive. Each connection, its greeting and handshake come before the clock.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

class BareConnection {
 public:
  // caFile empty: plain NNTP; otherwise TLS from the first byte.
  BareConnection(const std::string& host, const std::string& port, const std::string& caFile) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) throw std::runtime_error("cannot resolve " + host);
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int connected = fd_ < 0 ? -1 : connect(fd_, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (connected != 0) throw std::runtime_error("cannot connect to " + host + ":" + port);
    if (!caFile.empty()) StartTls(host, caFile);
    Expect(ReadLine(), '2');
  }
  ~BareConnection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
    if (context_ != nullptr) SSL_CTX_free(context_);
    if (fd_ >= 0) close(fd_);
  }
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;

  // Sends line, checks that the status line starts with 2 and, for a
  // multi-line answer, reads it to its end; returns the status line.
  std::string Command(const std::string& line, bool multiLine) {
    const std::string data = line + "\r\n";
    const int sent = ssl_ != nullptr ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                                     : static_cast<int>(send(fd_, data.data(), data.size(), MSG_NOSIGNAL));
    if (sent != static_cast<int>(data.size())) throw std::runtime_error("cannot send " + line);
    std::string status = ReadLine();
    Expect(status, '2');
    if (multiLine) blockBytes_ += SkipBlock();
    return status;
  }

  // Bytes of every multi-line answer so far, their final lines included.
  std::size_t BlockBytes() const { return blockBytes_; }

 private:
  void StartTls(const std::string& host, const std::string& caFile) {
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr || SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION) != 1 ||
        SSL_CTX_load_verify_locations(context_, caFile.c_str(), nullptr) != 1) {
      throw std::runtime_error("cannot set up TLS with " + caFile);
    }
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(context_);
    if (ssl_ == nullptr) throw std::runtime_error("cannot set up TLS");
    // The certificate must name the host or address as written, as our client checks it.
    in_addr address{};
    const bool named = inet_pton(AF_INET, host.c_str(), &address) == 1
                           ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str()) == 1
                           : SSL_set1_host(ssl_, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl_, host.c_str()) == 1;
    if (!named || SSL_set_fd(ssl_, fd_) != 1 || SSL_connect(ssl_) != 1) {
      throw std::runtime_error("TLS handshake with " + host + " failed");
    }
  }

  void Receive() {
    char area[65536];
    const int got = ssl_ != nullptr ? SSL_read(ssl_, area, sizeof area)
                                    : static_cast<int>(recv(fd_, area, sizeof area, 0));
    if (got <= 0) throw std::runtime_error("the server closed the connection");
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    input_.append(area, static_cast<std::size_t>(got));
  }

  std::string ReadLine() {
    std::size_t end = 0;
    while ((end = input_.find("\r\n")) == std::string::npos) Receive();
    std::string line = input_.substr(0, end);
    input_.erase(0, end + 2);
    return line;
  }

  // Reads past the answer's terminating "." line; returns its bytes.
  std::size_t SkipBlock() {
    std::size_t end = 0;
    if (std::string_view(input_).substr(0, 3) == ".\r\n") {
      end = 3;
    } else {
      std::size_t from = 0;
      while ((end = input_.find("\r\n.\r\n", from)) == std::string::npos) {
        from = input_.size() < 4 ? 0 : input_.size() - 4;
        Receive();
      }
      end += 5;
    }
    input_.erase(0, end);
    return end;
  }

  static void Expect(const std::string& status, char first) {
    if (status.empty() || status[0] != first) throw std::runtime_error("unexpected answer: " + status);
  }

  int fd_ = -1;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string input_;
  std::size_t blockBytes_ = 0;
};

// The fetch's exchange for the first count articles of group; its seconds.
double Fetch(BareConnection& connection, const std::string& group, long count) {
  const auto start = Clock::now();
  const std::string status = connection.Command("GROUP " + group, false);
  // "211 count first last group"
  long first = 0;
  if (std::sscanf(status.c_str(), "%*d %*d %ld", &first) != 1) throw std::runtime_error("bad GROUP answer: " + status);
  for (long n = first; n < first + count; ++n) {
    connection.Command("STAT " + std::to_string(n), false);
    connection.Command("HEAD", true);
    connection.Command("ARTICLE", true);
  }
  const std::chrono::duration<double> seconds = Clock::now() - start;
  if (connection.BlockBytes() < static_cast<std::size_t>(count) * 1000) throw std::runtime_error("too few bytes");
  return seconds.count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: conn_floor HOST PORT GROUP COUNT [TLS_PORT CA_FILE]\n");
    return 2;
  }
  const std::string host = argv[1];
  const std::string group = argv[3];
  const long count = std::atol(argv[4]);
  try {
    {
      BareConnection plain(host, argv[2], "");
      std::printf("floor %.6f\n", Fetch(plain, group, count));
    }
    if (argc == 7) {
      BareConnection secure(host, argv[5], argv[6]);
      std::printf("tls-floor %.6f\n", Fetch(secure, group, count));
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "conn_floor: %s\n", error.what());
    return 1;
  }
}
