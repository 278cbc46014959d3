// The loopback server of the test programs on Windows Sockets 2, linked
// directly: it serves only tests, and the servers' own socket library is the
// one loaded by name.
#include "platform/LoopbackServer.h"

#include "platform/win32/Windows.h"

#include <winsock2.h>

#include <stdexcept>
#include <utility>

namespace nx::platform {

namespace {

// The library stays started for the life of the test program.
void StartSockets() {
  // Runs once; if it throws, the static stays uninitialised and the next call tries again.
  static const bool started = [] {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("Cannot start Windows Sockets");
    return true;
  }();
  (void)started;
}

// The library's handles are small numbers, so they fit the class's handle.
SOCKET ToSystem(int fd) { return static_cast<SOCKET>(static_cast<std::intptr_t>(fd)); }

// The class marks a closed socket with -1, so the library's invalid value is mapped to it.
int FromSystem(SOCKET socket) { return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket); }

bool WaitReadable(int fd, int timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(ToSystem(fd), &readable);
  // The time is split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Windows ignores the first argument. A timeout (0) and an error (negative) both count as not
  // readable.
  return ::select(0, &readable, nullptr, nullptr, &wait) > 0;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { Close(); }

// Returns 0 when the peer ended the connection in order, and -1 for a closed socket, a timeout or
// an error.
long LoopbackConnection::Receive(char* buffer, std::size_t size, int timeoutMs) {
  if (fd_ < 0 || !WaitReadable(fd_, timeoutMs)) return -1;
  const int count = ::recv(ToSystem(fd_), buffer, static_cast<int>(size), 0);
  return count < 0 ? -1 : count;
}

// One send may take only part of the data, so the rest is sent again until nothing is left. On
// false, some of it may already have gone out.
bool LoopbackConnection::SendAll(std::string_view data) {
  while (!data.empty()) {
    if (fd_ < 0) return false;
    const int count = ::send(ToSystem(fd_), data.data(), static_cast<int>(data.size()), 0);
    if (count <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void LoopbackConnection::Close() {
  // The handle is set to -1 as it is passed on, so a second Close does nothing.
  if (fd_ >= 0) ::closesocket(ToSystem(std::exchange(fd_, -1)));
}

void LoopbackConnection::Reset() {
  if (fd_ < 0) return;
  // Lingering for zero seconds makes the close drop unsent data and send a reset instead of an
  // orderly end.
  const linger abortive{1, 0};
  ::setsockopt(ToSystem(fd_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
  Close();
}

LoopbackListener::LoopbackListener() {
  StartSockets();
  fd_ = FromSystem(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  // The port stays 0, so the system picks a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (fd_ < 0 || ::bind(ToSystem(fd_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(ToSystem(fd_), 8) != 0 ||
      ::getsockname(ToSystem(fd_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run when the constructor throws, so the socket is closed here.
    Close();
    throw std::runtime_error("Cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { Close(); }

void LoopbackListener::Close() {
  if (fd_ >= 0) ::closesocket(ToSystem(std::exchange(fd_, -1)));
}

LoopbackConnection LoopbackListener::Accept(int timeoutMs) {
  if (fd_ < 0 || !WaitReadable(fd_, timeoutMs)) return LoopbackConnection();
  // A failed accept passes -1 on, which gives a connection that counts as closed.
  return LoopbackConnection(FromSystem(::accept(ToSystem(fd_), nullptr, nullptr)));
}

}  // namespace nx::platform
