#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A Windows Sockets 1.1 style interface over the POSIX socket calls: handles,
// error numbers in the Windows Sockets numbering, asynchronous lookups and
// socket events delivered as notifications to a NotificationWindow.
namespace nx::platform {

using SocketHandle = int;
constexpr SocketHandle InvalidSocket = -1;
constexpr int SocketError = -1;
// Handle of an asynchronous lookup; 0 when none could be started.
using AsyncHandle = std::uintptr_t;

constexpr int AddressFamilyInet = 2;
// The Windows Sockets number; the stand-in maps it to the local one.
constexpr int AddressFamilyInet6 = 23;
constexpr int SocketTypeStream = 1;
constexpr std::uint32_t AddressNone = 0xFFFFFFFFu;

// Notification numbers and socket event bits.
constexpr unsigned HostLookupMessage = 1172;
constexpr unsigned ServiceLookupMessage = 1173;
constexpr unsigned SocketEventMessage = 1174;
constexpr unsigned AddressLookupMessage = 1175;
constexpr long EventRead = 1;
constexpr long EventWrite = 2;
constexpr long EventConnect = 16;
constexpr long EventClose = 32;

// Error numbers used by the stand-in itself.
constexpr int ErrorWouldBlock = 10035;
constexpr int ErrorInvalidArgument = 10022;
constexpr int ErrorNotSocket = 10038;
constexpr int ErrorHostNotFound = 11001;
constexpr int ErrorTryAgain = 11002;
constexpr int ErrorNoRecovery = 11003;
constexpr int ErrorNoData = 11004;

// An IPv4 address (family AddressFamilyInet, address) or an IPv6 one
// (AddressFamilyInet6, address6 and its scope) with a port.
struct SocketAddressIn {
  std::uint16_t family = AddressFamilyInet;
  std::uint16_t port = 0;       // network order
  std::uint32_t address = 0;    // network order
  std::array<std::uint8_t, 16> address6{};
  std::uint32_t scopeId = 0;
};

// A notification: the message number, the request or socket it concerns, and
// a long parameter holding the error number in its high 16 bits and, for
// socket events, the event in its low 16 bits. Lookups carry their result.
struct Notification {
  unsigned message = 0;
  std::uintptr_t handle = 0;
  std::uint32_t lParam = 0;
  std::vector<std::uint32_t> addresses;  // network order
  std::uint16_t port = 0;                // network order
  // An address lookup's answer, IPv6 and IPv4 in the resolver's order (ports 0).
  std::vector<SocketAddressIn> found;
};

constexpr std::uint16_t NotificationError(std::uint32_t lParam) { return static_cast<std::uint16_t>(lParam >> 16); }
constexpr std::uint16_t NotificationEvent(std::uint32_t lParam) { return static_cast<std::uint16_t>(lParam & 0xFFFF); }

class NotificationWindow;

// The Windows Sockets numbering for an errno value: 10000 plus the classic
// BSD number (so EWOULDBLOCK is 10035 whatever the local errno value is).
int ToWinsockError(int errnoValue);
// The numbering 11001 to 11004 for a getaddrinfo failure.
int ToLookupError(int gaiError);

// The socket library: loaded by name, its functions found by name.
void* LoadSocketLibrary(const std::string& fileName);
void UnloadSocketLibrary(void* handle);
// Platform's name of the socket library file.
const char* SocketLibraryFileName();

using GenericFunction = void (*)();
// One of the Windows Sockets named functions of the stand-in, or null.
GenericFunction FindSocketFunction(const std::string& name);

// The functions' types, as the binding calls them.
using WSAStartupFunction = int (*)(std::uint16_t version);
using WSACleanupFunction = int (*)();
using SocketFunction = SocketHandle (*)(int family, int type, int protocol);
using ConnectFunction = int (*)(SocketHandle socket, const SocketAddressIn* address);
using CloseSocketFunction = int (*)(SocketHandle socket);
using RecvFunction = int (*)(SocketHandle socket, char* buffer, int length, int flags);
using SendFunction = int (*)(SocketHandle socket, const char* buffer, int length, int flags);
using HtonsFunction = std::uint16_t (*)(std::uint16_t value);
using InetAddrFunction = std::uint32_t (*)(const char* text);
using WSAGetLastErrorFunction = int (*)();
using WSAIsBlockingFunction = bool (*)();
using WSACancelBlockingCallFunction = int (*)();
using WSAAsyncGetHostByNameFunction = AsyncHandle (*)(NotificationWindow* window, unsigned message,
                                                      const char* name);
// Our own asynchronous form of the resolver's getaddrinfo: the IPv6 and IPv4
// addresses of a name or of a numeric address, posted with message.
using WSAAsyncGetAddrInfoFunction = AsyncHandle (*)(NotificationWindow* window, unsigned message,
                                                    const char* name);
using WSAAsyncGetServByNameFunction = AsyncHandle (*)(NotificationWindow* window, unsigned message,
                                                      const char* name, const char* protocol);
using WSACancelAsyncRequestFunction = int (*)(AsyncHandle request);
using WSAAsyncSelectFunction = int (*)(SocketHandle socket, NotificationWindow* window, unsigned message,
                                       long events);
using GetHostByNameFunction = bool (*)(const char* name, std::vector<std::uint32_t>* addresses);
using GetHostNameFunction = int (*)(char* name, int length);
using GetServByNameFunction = bool (*)(const char* name, const char* protocol, std::uint16_t* port);

}  // namespace nx::platform
