// A name's addresses, IPv6 and IPv4 alike, tried in the resolver's order,
// against a stand-in for the resolver, so that no name server is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "platform/NotificationWindow.h"
#include "socket/Socket.h"
#include "socket/SocketExceptions.h"
#include "socket/Winsock.h"

namespace nx {
namespace {

constexpr platform::AsyncHandle StandInRequest = 4712;
// What the stand-in resolver answers, and the names it was asked.
std::vector<platform::SocketAddressIn> answer;
std::vector<std::string> asked;

platform::AsyncHandle Resolve(platform::NotificationWindow* window, unsigned message, const char* name) {
  asked.emplace_back(name);
  platform::Notification done;
  done.message = message;
  done.handle = StandInRequest;
  done.found = answer;
  window->Post(std::move(done));
  return StandInRequest;
}

TskWinsock::FunctionFinder WithStandInResolver() {
  return [](const std::string& name) -> platform::GenericFunction {
    if (name == "WSAAsyncGetAddrInfo") return reinterpret_cast<platform::GenericFunction>(&Resolve);
    return platform::FindSocketFunction(name);
  };
}

platform::SocketAddressIn Loopback4() {
  platform::SocketAddressIn address;
  const unsigned char bytes[4] = {127, 0, 0, 1};
  std::memcpy(&address.address, bytes, sizeof bytes);
  return address;
}

platform::SocketAddressIn Loopback6() {
  platform::SocketAddressIn address;
  address.family = platform::AddressFamilyInet6;
  address.address6[15] = 1;
  return address;
}

// Connects to server's port by a name the stand-in resolves to addresses.
std::vector<std::string> ConnectLog(TskWinsock& binding, test::FakeServer& server,
                                    std::vector<platform::SocketAddressIn> addresses) {
  answer = std::move(addresses);
  asked.clear();
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(5);
  socket.LogFileName = "unused";
  socket.Server = "news.example.test:" + std::to_string(server.Port());
  socket.Open();
  socket.Connect();
  std::string line;
  EXPECT_EQ(socket.ReadReply(line), 200);
  std::vector<std::string> log = socket.LogLines;
  socket.LogFileName.clear();
  socket.Close();
  return log;
}

TEST(SocketAddresses, AnAddressThatRefusesGivesWayToTheNext) {
  test::FakeServer server;
  server.Accept().Reply("200 ready");
  server.Start();
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInResolver());
  // Nothing listens on [::1] at the fake server's port.
  const std::string port = std::to_string(server.Port());
  EXPECT_EQ(ConnectLog(binding, server, {Loopback6(), Loopback4()}),
            (std::vector<std::string>{"Connected to 127.0.0.1:" + port, "200 ready"}));
  EXPECT_EQ(asked, std::vector<std::string>{"news.example.test"});
  EXPECT_TRUE(server.Finish().empty());
}

TEST(SocketAddresses, TheFirstAddressThatAnswersIsKept) {
  test::FakeServer server;
  server.Accept().Reply("200 ready");
  server.Start();
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInResolver());
  const std::string port = std::to_string(server.Port());
  EXPECT_EQ(ConnectLog(binding, server, {Loopback4(), Loopback6()}),
            (std::vector<std::string>{"Connected to 127.0.0.1:" + port, "200 ready"}));
  EXPECT_TRUE(server.Finish().empty());
}

// The last address ends the connect as a single one does: a refusal is seen
// through the time-out, which each address has whole.
TEST(SocketAddresses, WhenEveryAddressRefusesTheLastOneEndsTheConnect) {
  test::FakeServer server;
  server.Start();
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInResolver());
  answer = {Loopback6(), Loopback6()};
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(1);
  socket.Server = "news.example.test:" + std::to_string(server.Port());
  socket.Open();
  EXPECT_THROW(socket.Connect(), ETimedOutError);
  EXPECT_FALSE(socket.Connected());
  server.Finish();
}

TEST(SocketAddresses, AResolverWithoutAnswersIsAnError) {
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInResolver());
  answer.clear();
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(5);
  socket.Server = "[2001:db8::1]:119";
  EXPECT_THROW(socket.Open(), ESocketError);
  EXPECT_EQ(asked.back(), "2001:db8::1");
}

// The library's own resolver: numeric addresses of both families, with no
// name server asked.
TEST(SocketAddresses, TheResolverAnswersNumericAddressesOfBothFamilies) {
  TskWinsock& binding = Winsock();
  ASSERT_EQ(binding.WSAStartup(0x0101), 0);
  platform::NotificationWindow window;
  for (const auto& [name, wanted] : {std::pair{"::1", Loopback6()}, {"127.0.0.1", Loopback4()}}) {
    const platform::AsyncHandle request = binding.WSAAsyncGetAddrInfo(window, platform::AddressLookupMessage, name);
    ASSERT_NE(request, 0U) << name;
    std::vector<platform::Notification> received;
    for (int round = 0; round < 100 && received.empty(); ++round) {
      window.Pump(100, [&](const platform::Notification& notification) { received.push_back(notification); });
    }
    ASSERT_EQ(received.size(), 1U) << name;
    EXPECT_EQ(received[0].handle, request);
    EXPECT_EQ(platform::NotificationError(received[0].lParam), 0) << name;
    ASSERT_FALSE(received[0].found.empty()) << name;
    EXPECT_EQ(received[0].found[0].family, wanted.family) << name;
    EXPECT_EQ(received[0].found[0].address, wanted.address) << name;
    EXPECT_EQ(received[0].found[0].address6, wanted.address6) << name;
  }
  binding.WSACleanup();
}

}  // namespace
}  // namespace nx
