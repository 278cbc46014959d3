// The least any Windows client can do for conn_bench's two jobs: blocking
// ws2_32 sockets, no COM, no message pump, no decoding, reads buffered in
// 64 KiB receives. bench/run_conn_bench_wine times it under Wine beside the
// Newsvane rows:
//   winsock_floor HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS
// prints "fetch <seconds>" (STAT n, HEAD and ARTICLE for the first COUNT
// articles of BIG_GROUP, each block read to its final dot) and
// "headers <seconds>" (HEAD for HEADERS records of HEADER_GROUP, NEXT between them).
// The connection and its greeting come before the clock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

class Connection {
 public:
  explicit Connection(SOCKET socket) : socket_(socket) {}

  bool Send(const std::string& command) {
    const std::string line = command + "\r\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
      const int count = ::send(socket_, line.data() + sent, static_cast<int>(line.size() - sent), 0);
      if (count <= 0) return false;
      sent += static_cast<std::size_t>(count);
    }
    return true;
  }

  // The next reply line without its CR LF; empty when the connection ended.
  std::string ReadLine() {
    for (;;) {
      const std::size_t lf = input_.find('\n', start_);
      if (lf != std::string::npos) {
        std::string line = input_.substr(start_, lf - start_);
        start_ = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (!Receive()) return {};
    }
  }

  // Skips a dot-terminated block up to and including its "." line; false
  // when the connection ended first.
  bool SkipBlock() {
    for (;;) {
      const std::string_view rest = std::string_view(input_).substr(start_);
      if (rest.substr(0, 3) == ".\r\n") {
        start_ += 3;
        return true;
      }
      const std::size_t end = rest.find("\r\n.\r\n");
      if (end != std::string_view::npos) {
        start_ += end + 5;
        return true;
      }
      // Keep the last four bytes: a terminator may span two receives.
      start_ = input_.size() - std::min<std::size_t>(rest.size(), 4);
      if (!Receive()) return false;
    }
  }

 private:
  bool Receive() {
    input_.erase(0, start_);
    start_ = 0;
    char area[65536];
    const int count = ::recv(socket_, area, sizeof area, 0);
    if (count <= 0) return false;
    input_.append(area, static_cast<std::size_t>(count));
    return true;
  }

  SOCKET socket_;
  std::string input_;
  std::size_t start_ = 0;
};

bool Failed(const char* job, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", job, why.c_str());
  return false;
}

// One command and its status line, which must start with 2.
bool Exchange(Connection& connection, const char* job, const std::string& command, std::string* reply = nullptr) {
  if (!connection.Send(command)) return Failed(job, command + ": send failed");
  const std::string line = connection.ReadLine();
  if (line.empty() || line[0] != '2') return Failed(job, command + ": " + line);
  if (reply != nullptr) *reply = line;
  return true;
}

bool Block(Connection& connection, const char* job, const std::string& command) {
  return Exchange(connection, job, command) &&
         (connection.SkipBlock() || Failed(job, command + ": connection ended in the block"));
}

bool Fetch(Connection& connection, const std::string& group, long count) {
  std::string reply;
  if (!Exchange(connection, "fetch", "GROUP " + group, &reply)) return false;
  // 211 count first last group
  long first = 0;
  if (std::sscanf(reply.c_str(), "%*d %*d %ld", &first) != 1) return Failed("fetch", reply);
  for (long n = first; n < first + count; ++n) {
    if (!Exchange(connection, "fetch", "STAT " + std::to_string(n)) || !Block(connection, "fetch", "HEAD") ||
        !Block(connection, "fetch", "ARTICLE")) {
      return false;
    }
  }
  return true;
}

bool Headers(Connection& connection, const std::string& group, long wanted) {
  if (!Exchange(connection, "headers", "GROUP " + group)) return false;
  for (long record = 0; record < wanted; ++record) {
    if ((record > 0 && !Exchange(connection, "headers", "NEXT")) || !Block(connection, "headers", "HEAD")) return false;
  }
  return true;
}

template <class Job>
bool Timed(const char* name, Job job) {
  const auto start = Clock::now();
  if (!job()) return false;
  const std::chrono::duration<double> seconds = Clock::now() - start;
  std::printf("%s %.6f\n", name, seconds.count());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: winsock_floor HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS\n");
    return 2;
  }
  const auto quit = [](const std::string& why) {
    std::fprintf(stderr, "winsock_floor: %s\n", why.c_str());
    return 1;
  };
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return quit("WSAStartup failed");
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(argv[1], argv[2], &hints, &found) != 0) return quit("no address");
  const SOCKET socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  const bool connected = socket != INVALID_SOCKET &&
                         ::connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  ::freeaddrinfo(found);
  if (!connected) return quit("cannot connect");
  Connection connection(socket);
  const std::string greeting = connection.ReadLine();
  if (greeting.empty() || greeting[0] != '2') return quit("greeting: " + greeting);

  const std::string bigGroup = argv[3];
  const long count = std::atol(argv[4]);
  const std::string headerGroup = argv[5];
  const long wanted = std::atol(argv[6]);
  const bool ok = Timed("fetch", [&] { return Fetch(connection, bigGroup, count); }) &&
                  Timed("headers", [&] { return Headers(connection, headerGroup, wanted); });
  connection.Send("QUIT");
  ::closesocket(socket);
  ::WSACleanup();
  return ok ? 0 : 1;
}
