/*
 * Provides a TCP listener on the loopback address and the connections it accepts, with time limits
 * on accepting and receiving. A descriptor of -1 marks a closed object in both classes. A failed
 * accept4 passes its -1 into the connection, whose Receive then returns -1.
 */
#include "platform/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace nx::platform {

namespace {

bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd entry{fd, events, 0};
  // An error or hang-up also counts as ready, leaving the following call to report it.
  return ::poll(&entry, 1, timeoutMs) > 0;
}

}  // namespace

LoopbackConnection::~LoopbackConnection() { Close(); }

long LoopbackConnection::Receive(char* buffer, std::size_t size, int timeoutMs) {
  if (fd_ < 0 || !WaitFor(fd_, POLLIN, timeoutMs)) return -1;
  const auto count = ::recv(fd_, buffer, size, 0);
  // Zero means that the peer ended its side; a timeout, an error and a closed connection all give
  // -1.
  return count < 0 ? -1 : static_cast<long>(count);
}

bool LoopbackConnection::SendAll(std::string_view data) {
  while (!data.empty()) {
    if (fd_ < 0) return false;
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. A send may take
    // only part of the data, hence the loop.
    const auto count = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

void LoopbackConnection::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void LoopbackConnection::Reset() {
  if (fd_ < 0) return;
  // Lingering for zero seconds makes close abort the connection with a reset instead of the normal
  // ending.
  const linger abortive{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  Close();
}

LoopbackListener::LoopbackListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  // The port stays 0, so bind picks a free one and getsockname reads it back.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Close();
    throw std::runtime_error("Cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { Close(); }

void LoopbackListener::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

LoopbackConnection LoopbackListener::Accept(int timeoutMs) {
  if (fd_ < 0 || !WaitFor(fd_, POLLIN, timeoutMs)) return LoopbackConnection();
  return LoopbackConnection(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
}

}  // namespace nx::platform
