#include "socket/Winsock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "FakeServer.h"
#include "TestHelpers.h"
#include "platform/NotificationWindow.h"
#include "socket/Socket.h"
#include "socket/SocketExceptions.h"
#include "TestHelpers.h"

namespace nx {
namespace {

template <class F>
std::string WinsockErrorOf(F action) {
  return test::MessageOf<EWinsockDLLError>(action);
}

TskWinsock::FunctionFinder Without(const std::string& hidden) {
  return [hidden](const std::string& name) {
    return name == hidden ? nullptr : platform::FindSocketFunction(name);
  };
}

TEST(Winsock, AMissingLibraryIsNotFound) {
  EXPECT_EQ(WinsockErrorOf([] { TskWinsock binding("libnx-no-such-library.so.9"); }), "Winsock not found");
}

TEST(Winsock, AMissingFunctionFailsTheCallThatNeedsIt) {
  TskWinsock binding(platform::SocketLibraryFileName(), Without("WSAAsyncSelect"));
  TskSocket socket(binding);
  socket.Server = "127.0.0.1:1119";
  socket.Open();
  EXPECT_EQ(WinsockErrorOf([&] { socket.Connect(); }), "Function WSAAsyncSelect not found");
  EXPECT_EQ(WinsockErrorOf([&] { binding.EntryPoint("WSAAsyncSelect"); }), "Function WSAAsyncSelect not found");
  socket.Close();
}

TEST(Winsock, AnUnloadedLibraryFailsEveryCallButInetAddr) {
  TskWinsock binding;
  TskSocket socket(binding);
  socket.SetWinsockLoaded(true);
  socket.SetWinsockLoaded(true);
  EXPECT_TRUE(socket.WinsockLoaded());
  socket.SetWinsockLoaded(false);
  EXPECT_FALSE(socket.WinsockLoaded());
  EXPECT_FALSE(binding.IsLoaded());
  socket.Server = "127.0.0.1:119";
  EXPECT_EQ(WinsockErrorOf([&] { socket.Open(); }), "Winsock is not loaded");
#ifdef _WIN32
  // inet_addr is looked up in the library itself, without the loaded test: on
  // Windows an unloaded library has none; the POSIX stand-in's is always there.
  EXPECT_EQ(WinsockErrorOf([&] { binding.inet_addr("1.2.3.4"); }), "Function inet_addr not found");
#else
  EXPECT_EQ(binding.inet_addr("1.2.3.4"), binding.inet_addr("1.2.3.4"));
  EXPECT_EQ(binding.inet_addr("not an address"), platform::AddressNone);
#endif
  socket.SetWinsockLoaded(true);
  EXPECT_NO_THROW(socket.Open());
}

// The Windows layer takes the library's own numbers: there is no errno to map.
#ifndef _WIN32
TEST(Winsock, PlatformErrorsGetTheWindowsSocketsNumbers) {
  const std::pair<int, int> cases[] = {
      {EWOULDBLOCK, 10035}, {EAGAIN, 10035},       {ECONNRESET, 10054}, {ECONNREFUSED, 10061},
      {EINPROGRESS, 10036}, {ETIMEDOUT, 10060},    {ENOTSOCK, 10038},   {EBADF, 10009},
      {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {EPIPE, 10054},
  };
  for (const auto& [error, number] : cases) EXPECT_EQ(platform::ToWinsockError(error), number) << error;
}
#endif

TEST(Winsock, StartupRefusesVersionsBelowOneOne) {
  TskWinsock binding;
  EXPECT_EQ(binding.WSAStartup(0x0101), 0);
  EXPECT_EQ(binding.WSACleanup(), 0);
  // Windows' own library also serves 1.0; the POSIX stand-in serves 1.1 and up.
#ifndef _WIN32
  EXPECT_NE(binding.WSAStartup(0x0001), 0);
#endif
  EXPECT_NE(binding.WSAStartup(0x0000), 0);
}

TEST(Winsock, SynchronousLookups) {
  TskWinsock binding;
  std::vector<std::uint32_t> addresses;
  EXPECT_TRUE(binding.gethostbyname("localhost", addresses));
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses.front(), binding.inet_addr("127.0.0.1"));
  std::uint16_t port = 0;
  EXPECT_TRUE(binding.getservbyname("nntp", "tcp", port));
  EXPECT_EQ(binding.htons(port), 119);
  EXPECT_FALSE(binding.getservbyname("no-such-service", "tcp", port));
  EXPECT_FALSE(binding.gethostname().empty());
}

// Stand-ins for the library's asynchronous lookups, so that no name server is
// asked: a host lookup that completes with "host not found", a service lookup
// that never completes, and counters of the lookups started.
constexpr platform::AsyncHandle StandInRequest = 4711;
int hostLookups = 0;
int serviceLookups = 0;

platform::AsyncHandle HostNotFound(platform::NotificationWindow* window, unsigned message, const char*) {
  ++hostLookups;
  platform::Notification done;
  done.message = message;
  done.handle = StandInRequest;
  done.lParam = std::uint32_t{platform::ErrorHostNotFound} << 16;
  window->Post(std::move(done));
  return StandInRequest;
}

platform::AsyncHandle ServiceNeverFound(platform::NotificationWindow*, unsigned, const char*, const char*) {
  ++serviceLookups;
  return StandInRequest;
}

TskWinsock::FunctionFinder WithStandInLookups() {
  return [](const std::string& name) -> platform::GenericFunction {
    if (name == "WSAAsyncGetHostByName" || name == "WSAAsyncGetAddrInfo")
      return reinterpret_cast<platform::GenericFunction>(&HostNotFound);
    if (name == "WSAAsyncGetServByName") return reinterpret_cast<platform::GenericFunction>(&ServiceNeverFound);
    return platform::FindSocketFunction(name);
  };
}

TEST(SocketLookup, AHostLookupFailingWith11001RaisesHostNotFound) {
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInLookups());
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(5);
  socket.Server = "news.example.invalid:119";
  hostLookups = 0;
  EXPECT_EQ(test::MessageOf<ESocketError>([&] { socket.Open(); }), "[11001] Host not found");
  EXPECT_EQ(hostLookups, 1);
  EXPECT_FALSE(socket.Connected());
}

// A service lookup that times out leaves the default port, and the time-out
// stays set to end the connect that follows, though a server listens there.
TEST(SocketLookup, AServiceLookupTimingOutGivesTheDefaultPortAndEndsTheConnect) {
  test::FakeServer server;
  server.Accept();
  server.Start();
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInLookups());
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(1);
  socket.Server = "127.0.0.1";
  socket.DefaultPort = server.Port();
  serviceLookups = 0;
  socket.Open();
  EXPECT_EQ(serviceLookups, 1);
  EXPECT_EQ(socket.Port(), server.Port());
  EXPECT_THROW(socket.Connect(), ETimedOutError);
  EXPECT_FALSE(socket.Connected());
  server.Finish();
}

// A port after the colon is used as it is, with no service lookup; a port of
// 0 is none and asks for the service, which here never answers.
TEST(SocketLookup, HostAndPortConnectWithoutAServiceLookup) {
  test::FakeServer server;
  server.Accept().Reply("200 ready");
  server.Start();
  TskWinsock binding(platform::SocketLibraryFileName(), WithStandInLookups());
  TskSocket socket(binding);
  socket.TimeCounter().SetTimeOut(5);
  socket.Server = "127.0.0.1:" + std::to_string(server.Port());
  serviceLookups = 0;
  hostLookups = 0;
  socket.Open();
  socket.Connect();
  std::string line;
  EXPECT_EQ(socket.ReadReply(line), 200);
  EXPECT_EQ(serviceLookups, 0);
  EXPECT_EQ(hostLookups, 0);
  socket.Close();
  EXPECT_TRUE(server.Finish().empty());

  TskSocket noPort(binding);
  noPort.TimeCounter().SetTimeOut(1);
  noPort.Server = "127.0.0.1:0";
  noPort.DefaultPort = 7;
  noPort.Open();
  EXPECT_EQ(serviceLookups, 1);
  EXPECT_EQ(noPort.Port(), 7);
}

}  // namespace
}  // namespace nx
