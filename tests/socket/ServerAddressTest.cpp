#include <gtest/gtest.h>

#include <string>

#include "socket/ServerAddress.h"

namespace nx {
namespace {

TEST(ServerAddress, SplitsHostAndPortWithIPv6AddressesInBrackets) {
  struct Case {
    const char* server;
    const char* host;
    std::uint16_t port;
  };
  for (const auto& [server, host, port] : {
           Case{"news.example.org", "news.example.org", 0}, {"news.example.org:1119", "news.example.org", 1119},
           {"127.0.0.1:119", "127.0.0.1", 119}, {"[::1]:1119", "::1", 1119}, {"[2001:db8::1]", "2001:db8::1", 0},
           {"[2001:db8::1]:", "2001:db8::1", 0}, {"[::1]x", "::1", 0}, {"[::1]:abc", "::1", 0},
           {"[fe80::1%eth0]:563", "fe80::1%eth0", 563},
       }) {
    EXPECT_EQ(HostOfServer(server), host) << server;
    EXPECT_EQ(ExplicitPort(server), port) << server;
  }
}

platform::SocketAddressIn Ipv6(std::initializer_list<unsigned> groups) {
  platform::SocketAddressIn address;
  address.family = platform::AddressFamilyInet6;
  std::size_t i = 0;
  for (const unsigned group : groups) {
    address.address6[i++] = static_cast<std::uint8_t>(group >> 8);
    address.address6[i++] = static_cast<std::uint8_t>(group & 0xFF);
  }
  return address;
}

TEST(ServerAddress, WritesAddressesInTheirShortestForm) {
  platform::SocketAddressIn v4;
  v4.address = 0x0100007F;  // 127.0.0.1 in network order on a little-endian machine
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&v4.address);
  EXPECT_EQ(AddressText(v4), std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                 std::to_string(bytes[2]) + "." + std::to_string(bytes[3]));
  EXPECT_EQ(AddressText(Ipv6({0, 0, 0, 0, 0, 0, 0, 1})), "[::1]");
  EXPECT_EQ(AddressText(Ipv6({0, 0, 0, 0, 0, 0, 0, 0})), "[::]");
  EXPECT_EQ(AddressText(Ipv6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 1})), "[2001:db8::1]");
  // One zero group stays; of two equal runs the first shortens.
  EXPECT_EQ(AddressText(Ipv6({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1})), "[2001:db8:0:1:1:1:1:1]");
  EXPECT_EQ(AddressText(Ipv6({0x2001, 0, 0, 1, 0, 0, 0xab, 1})), "[2001::1:0:0:ab:1]");
  EXPECT_EQ(AddressText(Ipv6({1, 0, 0, 0, 0, 0, 0, 0})), "[1::]");
  EXPECT_EQ(AddressText(Ipv6({0xfe80, 0, 0, 0, 0x1ff, 0xfe23, 0x4567, 0x890a})), "[fe80::1ff:fe23:4567:890a]");
}

}  // namespace
}  // namespace nx
