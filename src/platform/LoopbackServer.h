#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace nx::platform {

// Server-side sockets on 127.0.0.1 for scripted test servers.
class LoopbackConnection {
 public:
  explicit LoopbackConnection(int fd = -1) : fd_(fd) {}
  ~LoopbackConnection();
  LoopbackConnection(LoopbackConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LoopbackConnection& operator=(LoopbackConnection&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  bool IsOpen() const { return fd_ >= 0; }
  // Waits up to timeoutMs for bytes: their count, 0 when the peer closed, -1 on
  // time-out or error.
  long Receive(char* buffer, std::size_t size, int timeoutMs);
  bool SendAll(std::string_view data);
  // Orderly close, or an abortive one that makes the peer see a reset.
  void Close();
  void Reset();

 private:
  int fd_;
};

class LoopbackListener {
 public:
  // Listens on a free port of 127.0.0.1.
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t Port() const { return port_; }
  // The next connection, or a closed one when none came within timeoutMs.
  LoopbackConnection Accept(int timeoutMs);
  void Close();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace nx::platform
