// The binding's functions on Windows: the socket library itself, loaded by
// name, its functions found by name. Each function the binding asks for is an
// adapter with the binding's type that calls the library's function of the
// same name, found in the library when the binding looks it up; a function
// the library lacks is reported missing. Socket handles and error numbers are
// the library's own.
#include "platform/WinsockApi.h"

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/NotificationWindow.h"
#include "platform/win32/AbortiveClose.h"
#include "platform/win32/AddressLookup.h"
#include "platform/win32/LookupAreas.h"
#include "platform/win32/ModuleDetach.h"
#include "platform/win32/Windows.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace nx::platform {

// The system's numbers already are Windows Sockets numbers.
int ToWinsockError(int errorValue) { return errorValue >= 10000 ? errorValue : 10000 + errorValue; }

int ToLookupError(int lookupError) { return lookupError >= ErrorHostNotFound ? lookupError : ErrorHostNotFound; }

namespace {

// The loaded library: one module handle however often it is loaded.
std::mutex libraryMutex;
HMODULE library = nullptr;
int libraryLoads = 0;

HMODULE LoadedLibrary() {
  const std::lock_guard<std::mutex> lock(libraryMutex);
  return library;
}

// The library's functions, in the order of the table below; each adapter calls
// the address its name was last found at.
enum Slot : std::size_t {
  kStartup, kCleanup, kSocket, kConnect, kCloseSocket, kRecv, kSend, kHtons, kInetAddr, kGetLastError,
  kIsBlocking, kCancelBlockingCall, kAsyncGetHostByName, kAsyncGetServByName, kCancelAsyncRequest,
  kAsyncSelect, kGetHostByName, kGetHostName, kGetServByName, kSlotCount
};
std::array<std::atomic<FARPROC>, kSlotCount> found{};

template <class Function>
Function Real(Slot slot) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found[slot].load()));
}

HWND WindowOf(NotificationWindow* window) {
  return window != nullptr ? reinterpret_cast<HWND>(window->SystemHandle()) : nullptr;
}

// The library's handles are small numbers, so they fit the binding's handle.
SocketHandle FromSystem(SOCKET socket) {
  return socket == INVALID_SOCKET ? InvalidSocket : static_cast<SocketHandle>(socket);
}

SOCKET ToSystem(SocketHandle socket) { return static_cast<SOCKET>(static_cast<std::intptr_t>(socket)); }

int Startup(std::uint16_t version) {
  WSADATA data{};
  return Real<int(WSAAPI*)(WORD, WSADATA*)>(kStartup)(version, &data);
}

int Cleanup() { return Real<int(WSAAPI*)()>(kCleanup)(); }

using SocketCall = SOCKET(WSAAPI*)(int, int, int);
using ConnectCall = int(WSAAPI*)(SOCKET, const sockaddr*, int);

// IPv6 sockets come from the system socket library, which wsock32.dll lacks.
SocketHandle OpenSocket(int family, int type, int protocol) {
  if (family == AddressFamilyInet6) {
    const auto open = reinterpret_cast<SocketCall>(reinterpret_cast<void (*)()>(SystemSocketFunction("socket")));
    if (open == nullptr) return FromSystem(INVALID_SOCKET);
    return FromSystem(open(family, type, protocol));
  }
  return FromSystem(Real<SocketCall>(kSocket)(family, type, protocol));
}

int Connect(SocketHandle socket, const SocketAddressIn* address) {
  if (address->family == AddressFamilyInet6) {
    const auto connect = reinterpret_cast<ConnectCall>(reinterpret_cast<void (*)()>(SystemSocketFunction("connect")));
    if (connect == nullptr) return SOCKET_ERROR;
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_port = address->port;
    std::memcpy(&target.sin6_addr, address->address6.data(), address->address6.size());
    target.sin6_scope_id = address->scopeId;
    return connect(ToSystem(socket), reinterpret_cast<const sockaddr*>(&target), sizeof target);
  }
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = address->port;
  target.sin_addr.s_addr = address->address;
  return Real<int(WSAAPI*)(SOCKET, const sockaddr*, int)>(kConnect)(
      ToSystem(socket), reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

int CloseSocket(SocketHandle socket) { return Real<int(WSAAPI*)(SOCKET)>(kCloseSocket)(ToSystem(socket)); }

int Receive(SocketHandle socket, char* buffer, int length, int flags) {
  return Real<int(WSAAPI*)(SOCKET, char*, int, int)>(kRecv)(ToSystem(socket), buffer, length, flags);
}

int Send(SocketHandle socket, const char* buffer, int length, int flags) {
  return Real<int(WSAAPI*)(SOCKET, const char*, int, int)>(kSend)(ToSystem(socket), buffer, length, flags);
}

std::uint16_t HostToNetwork(std::uint16_t value) { return Real<u_short(WSAAPI*)(u_short)>(kHtons)(value); }

std::uint32_t InetAddr(const char* text) {
  return static_cast<std::uint32_t>(Real<unsigned long(WSAAPI*)(const char*)>(kInetAddr)(text));
}

int LastError() { return Real<int(WSAAPI*)()>(kGetLastError)(); }

bool IsBlocking() { return Real<BOOL(WSAAPI*)()>(kIsBlocking)() != FALSE; }

int CancelBlockingCall() { return Real<int(WSAAPI*)()>(kCancelBlockingCall)(); }

AsyncHandle KeepArea(HANDLE request, LookupKind kind, std::unique_ptr<char[]> area) {
  if (request == nullptr) return 0;
  const auto handle = reinterpret_cast<AsyncHandle>(request);
  KeepLookupArea(handle, kind, std::move(area));
  return handle;
}

AsyncHandle AsyncGetHostByName(NotificationWindow* window, unsigned message, const char* name) {
  std::unique_ptr<char[]> area = NewLookupArea();
  const HANDLE request = Real<HANDLE(WSAAPI*)(HWND, u_int, const char*, char*, int)>(kAsyncGetHostByName)(
      WindowOf(window), message, name, area.get(), LookupAreaSize);
  return KeepArea(request, LookupKind::Host, std::move(area));
}

AsyncHandle AsyncGetServByName(NotificationWindow* window, unsigned message, const char* name,
                               const char* protocol) {
  std::unique_ptr<char[]> area = NewLookupArea();
  const HANDLE request =
      Real<HANDLE(WSAAPI*)(HWND, u_int, const char*, const char*, char*, int)>(kAsyncGetServByName)(
          WindowOf(window), message, name, protocol, area.get(), LookupAreaSize);
  return KeepArea(request, LookupKind::Service, std::move(area));
}

AsyncHandle AsyncGetAddrInfo(NotificationWindow* window, unsigned message, const char* name) {
  return StartAddressLookup(WindowOf(window), message, name != nullptr ? name : "");
}

int CancelAsyncRequest(AsyncHandle request) {
  if (CancelAddressLookup(request)) return 0;
  return Real<int(WSAAPI*)(HANDLE)>(kCancelAsyncRequest)(reinterpret_cast<HANDLE>(request));
}

int AsyncSelect(SocketHandle socket, NotificationWindow* window, unsigned message, long events) {
  return Real<int(WSAAPI*)(SOCKET, HWND, u_int, long)>(kAsyncSelect)(ToSystem(socket), WindowOf(window), message,
                                                                      events);
}

bool GetHostByName(const char* name, std::vector<std::uint32_t>* addresses) {
  const hostent* entry = Real<hostent*(WSAAPI*)(const char*)>(kGetHostByName)(name);
  if (entry == nullptr) return false;
  ReadHostEntry(entry, *addresses);
  return true;
}

int GetHostName(char* name, int length) { return Real<int(WSAAPI*)(char*, int)>(kGetHostName)(name, length); }

bool GetServByName(const char* name, const char* protocol, std::uint16_t* port) {
  const servent* entry = Real<servent*(WSAAPI*)(const char*, const char*)>(kGetServByName)(name, protocol);
  if (entry == nullptr) return false;
  *port = ReadServicePort(entry);
  return true;
}

struct Adapter {
  Slot slot;
  GenericFunction function;
};

template <class F>
Adapter Bound(Slot slot, F function) {
  return {slot, reinterpret_cast<GenericFunction>(function)};
}

}  // namespace

const char* SocketLibraryFileName() { return "wsock32.dll"; }

void* LoadSocketLibrary(const std::string& fileName) {
  // No error box for a library that cannot be found: the caller reports it.
  const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const HMODULE module = ::LoadLibraryA(fileName.c_str());
  const DWORD error = ::GetLastError();
  ::SetErrorMode(previousMode);
  ::SetLastError(error);
  if (module == nullptr) return nullptr;
  const std::lock_guard<std::mutex> lock(libraryMutex);
  library = module;
  ++libraryLoads;
  return module;
}

void UnloadSocketLibrary(void* handle) {
  if (handle == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(libraryMutex);
    if (handle == library && --libraryLoads == 0) library = nullptr;
  }
  // Under the loader lock (the module is being detached) another library is
  // not freed; the process's end or the system takes it down.
  if (!ModuleDetaching()) ::FreeLibrary(static_cast<HMODULE>(handle));
}

// A send of no bytes puts nothing on the wire: after an orderly end it
// succeeds (this side may still send), after a reset it fails with the
// reset's error. Wine's reads show a reset as an orderly end. Only the loaded
// library is asked, so the servers still import no socket library.
std::uint16_t AbortiveCloseError(std::uintptr_t socket) {
  const HMODULE module = LoadedLibrary();
  if (module == nullptr) return 0;
  const auto sendNothing = reinterpret_cast<int(WSAAPI*)(SOCKET, const char*, int, int)>(
      reinterpret_cast<void (*)()>(::GetProcAddress(module, "send")));
  const auto lastError = reinterpret_cast<int(WSAAPI*)()>(
      reinterpret_cast<void (*)()>(::GetProcAddress(module, "WSAGetLastError")));
  if (sendNothing == nullptr || lastError == nullptr) return 0;
  const char nothing = 0;
  if (sendNothing(static_cast<SOCKET>(socket), &nothing, 0, 0) != SOCKET_ERROR) return 0;
  const int error = lastError();
  return error == WSAECONNRESET || error == WSAECONNABORTED ? static_cast<std::uint16_t>(error) : 0;
}

GenericFunction FindSocketFunction(const std::string& name) {
  static const std::map<std::string, Adapter> adapters = {
      {"WSAStartup", Bound<WSAStartupFunction>(kStartup, Startup)},
      {"WSACleanup", Bound<WSACleanupFunction>(kCleanup, Cleanup)},
      {"socket", Bound<SocketFunction>(kSocket, OpenSocket)},
      {"connect", Bound<ConnectFunction>(kConnect, Connect)},
      {"closesocket", Bound<CloseSocketFunction>(kCloseSocket, CloseSocket)},
      {"recv", Bound<RecvFunction>(kRecv, Receive)},
      {"send", Bound<SendFunction>(kSend, Send)},
      {"htons", Bound<HtonsFunction>(kHtons, HostToNetwork)},
      {"inet_addr", Bound<InetAddrFunction>(kInetAddr, InetAddr)},
      {"WSAGetLastError", Bound<WSAGetLastErrorFunction>(kGetLastError, LastError)},
      {"WSAIsBlocking", Bound<WSAIsBlockingFunction>(kIsBlocking, IsBlocking)},
      {"WSACancelBlockingCall", Bound<WSACancelBlockingCallFunction>(kCancelBlockingCall, CancelBlockingCall)},
      {"WSAAsyncGetHostByName", Bound<WSAAsyncGetHostByNameFunction>(kAsyncGetHostByName, AsyncGetHostByName)},
      {"WSAAsyncGetServByName", Bound<WSAAsyncGetServByNameFunction>(kAsyncGetServByName, AsyncGetServByName)},
      {"WSACancelAsyncRequest", Bound<WSACancelAsyncRequestFunction>(kCancelAsyncRequest, CancelAsyncRequest)},
      {"WSAAsyncSelect", Bound<WSAAsyncSelectFunction>(kAsyncSelect, AsyncSelect)},
      {"gethostbyname", Bound<GetHostByNameFunction>(kGetHostByName, GetHostByName)},
      {"gethostname", Bound<GetHostNameFunction>(kGetHostName, GetHostName)},
      {"getservbyname", Bound<GetServByNameFunction>(kGetServByName, GetServByName)},
  };
  // The resolver is the system library's getaddrinfo, run on a thread of its own.
  if (name == "WSAAsyncGetAddrInfo") {
    if (LoadedLibrary() == nullptr || SystemSocketFunction("getaddrinfo") == nullptr) return nullptr;
    return reinterpret_cast<GenericFunction>(static_cast<WSAAsyncGetAddrInfoFunction>(AsyncGetAddrInfo));
  }
  const auto adapter = adapters.find(name);
  const HMODULE module = LoadedLibrary();
  if (adapter == adapters.end() || module == nullptr) return nullptr;
  const FARPROC address = ::GetProcAddress(module, name.c_str());
  if (address == nullptr) return nullptr;
  found[adapter->second.slot] = address;
  return adapter->second.function;
}

}  // namespace nx::platform
