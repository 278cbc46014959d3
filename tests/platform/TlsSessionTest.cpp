// The platform's TLS session against the project's news server over TLS from
// the first byte (NNTP_TLS_PORT, its authority in NNTP_CA_FILE), moved over a
// blocking socket of the test's own.
#include "platform/TlsSession.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace nx::platform {
namespace {

using Result = TlsSession::Result;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class TlsSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string port = Env("NNTP_TLS_PORT");
    if (port.empty() || Env("NNTP_CA_FILE").empty()) GTEST_SKIP() << "NNTP_TLS_PORT/NNTP_CA_FILE not set";
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    session_ = NewTlsSession({"127.0.0.1", true, Env("NNTP_CA_FILE")});
    Result result;
    while ((result = session_->Handshake()) == Result::NeedInput) {
      Send();
      ASSERT_TRUE(Receive());
    }
    Send();
    ASSERT_EQ(result, Result::Done) << session_->Failure().detail;
  }

  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
  }

  void Send() {
    const std::string bytes = session_->TakeOutgoing();
    if (!bytes.empty()) {
      ASSERT_EQ(::send(socket_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
  }

  bool Receive() {
    char records[16384];
    const auto got = ::recv(socket_, records, sizeof records, 0);
    if (got <= 0) return false;
    session_->PutReceived(records, static_cast<std::size_t>(got));
    return true;
  }

  // Reads up to size plain bytes, receiving while the session needs input.
  std::string Read(std::size_t size) {
    std::string plain(size, '\0');
    std::size_t count = 0;
    Result result;
    while ((result = session_->Read(plain.data(), size, count)) == Result::NeedInput) {
      Send();
      if (!Receive()) return {};
    }
    EXPECT_EQ(result, Result::Done);
    plain.resize(count);
    return plain;
  }

  // Reads the next reply line a few bytes at a time; whether the session held
  // plain bytes after each read but the last, and after the last.
  std::string ReadLine(bool& pendingInside, bool& pendingAfter) {
    std::string line;
    pendingInside = true;
    while (!line.ends_with("\r\n")) {
      const std::string part = Read(4);
      if (part.empty()) break;
      line += part;
      pendingAfter = session_->PlainPending();
      if (!line.ends_with("\r\n")) pendingInside = pendingInside && pendingAfter;
    }
    return line;
  }

  int socket_ = -1;
  std::unique_ptr<TlsSession> session_;
};

// A reply record read in small parts: the session says it holds the rest
// until the last part is taken, so a caller receives only when it must.
TEST_F(TlsSessionTest, SaysWhetherItHoldsPlainBytes) {
  bool inside = false;
  bool after = true;
  const std::string greeting = ReadLine(inside, after);
  ASSERT_TRUE(greeting.starts_with("20")) << greeting;
  EXPECT_TRUE(inside);
  const std::string command = "DATE\r\n";
  ASSERT_EQ(session_->Write(command.data(), command.size()), Result::Done);
  Send();
  const std::string date = ReadLine(inside, after);
  ASSERT_TRUE(date.starts_with("111 ")) << date;
  EXPECT_TRUE(inside);
  EXPECT_FALSE(after);
}

}  // namespace
}  // namespace nx::platform
