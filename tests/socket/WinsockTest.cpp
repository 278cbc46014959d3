#include "socket/Winsock.h"

#include <gtest/gtest.h>

#include <cerrno>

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
  EXPECT_EQ(binding.inet_addr("1.2.3.4"), binding.inet_addr("1.2.3.4"));
  EXPECT_EQ(binding.inet_addr("not an address"), platform::AddressNone);
  socket.SetWinsockLoaded(true);
  EXPECT_NO_THROW(socket.Open());
}

TEST(Winsock, PlatformErrorsGetTheWindowsSocketsNumbers) {
  const std::pair<int, int> cases[] = {
      {EWOULDBLOCK, 10035}, {EAGAIN, 10035},       {ECONNRESET, 10054}, {ECONNREFUSED, 10061},
      {EINPROGRESS, 10036}, {ETIMEDOUT, 10060},    {ENOTSOCK, 10038},   {EBADF, 10009},
      {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {EPIPE, 10054},
  };
  for (const auto& [error, number] : cases) EXPECT_EQ(platform::ToWinsockError(error), number) << error;
}

TEST(Winsock, StartupRefusesVersionsBelowOneOne) {
  TskWinsock binding;
  EXPECT_EQ(binding.WSAStartup(0x0101), 0);
  EXPECT_EQ(binding.WSACleanup(), 0);
  EXPECT_NE(binding.WSAStartup(0x0001), 0);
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

}  // namespace
}  // namespace nx
