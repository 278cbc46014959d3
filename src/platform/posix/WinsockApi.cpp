#include "platform/WinsockApi.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>
#include <utility>

#include "platform/NotificationWindow.h"

namespace nx::platform {

// Adds 10000 to the BSD number, so ECONNREFUSED (61) gives 10061. The table is needed because
// Linux numbers these errors differently; an errno that is not listed is passed on with 10000
// added to its own value.
int ToWinsockError(int errnoValue) {
  // Classic BSD numbers, which the Windows Sockets numbers are built from.
  static const std::unordered_map<int, int> classic = {
      {EINTR, 4},           {EBADF, 9},          {EACCES, 13},        {EFAULT, 14},
      {EINVAL, 22},         {EMFILE, 24},        {EWOULDBLOCK, 35},   {EINPROGRESS, 36},
      {EALREADY, 37},       {ENOTSOCK, 38},      {EDESTADDRREQ, 39},  {EMSGSIZE, 40},
      {EPROTOTYPE, 41},     {ENOPROTOOPT, 42},   {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44},
      {EOPNOTSUPP, 45},     {EPFNOSUPPORT, 46},  {EAFNOSUPPORT, 47},  {EADDRINUSE, 48},
      {EADDRNOTAVAIL, 49},  {ENETDOWN, 50},      {ENETUNREACH, 51},   {ENETRESET, 52},
      {ECONNABORTED, 53},   {ECONNRESET, 54},    {ENOBUFS, 55},       {EISCONN, 56},
      {ENOTCONN, 57},       {ESHUTDOWN, 58},     {ETOOMANYREFS, 59},  {ETIMEDOUT, 60},
      {ECONNREFUSED, 61},   {ELOOP, 62},         {ENAMETOOLONG, 63},  {EHOSTDOWN, 64},
      {EHOSTUNREACH, 65},   {ENOTEMPTY, 66},     {EUSERS, 68},        {EDQUOT, 69},
      {ESTALE, 70},         {EREMOTE, 71},
      // Writing to a connection the peer has dropped.
      {EPIPE, 54},
  };
  const auto it = classic.find(errnoValue);
  return 10000 + (it != classic.end() ? it->second : errnoValue);
}

int ToLookupError(int gaiError) {
  switch (gaiError) {
    case EAI_AGAIN: return ErrorTryAgain;
    case EAI_FAIL: return ErrorNoRecovery;
#ifdef EAI_NODATA
    case EAI_NODATA: return ErrorNoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return ErrorNoData;
#endif
    default: return ErrorHostNotFound;
  }
}

namespace {

// Each thread has its own value, and a successful call does not reset it, so it means something
// only right after a failure.
thread_local int lastError = 0;
std::atomic<int> startups{0};

int Fail(int error) {
  lastError = error;
  return SocketError;
}

int FailErrno() { return Fail(ToWinsockError(errno)); }

// Which window watches which socket, for the calls that re-enable events.
std::mutex watchMutex;
// The map does not own the windows. An entry stays until StandInCloseSocket removes it or another
// StandInAsyncSelect replaces it, so the window has to live that long.
std::map<SocketHandle, NotificationWindow*> watchers;

// The lock is released on return, so the caller does not hold watchMutex while it calls into the
// window.
NotificationWindow* WatcherOf(SocketHandle socket) {
  const std::lock_guard<std::mutex> lock(watchMutex);
  const auto it = watchers.find(socket);
  return it != watchers.end() ? it->second : nullptr;
}

// Shared by the lookups map and the worker thread, so the flag can still be read after a cancel
// has erased the map entry.
struct LookupRequest {
  std::atomic<bool> canceled{false};
};
std::mutex lookupMutex;
std::map<AsyncHandle, std::shared_ptr<LookupRequest>> lookups;
// Incremented before use, so the first handle is 1 and differs from the 0 that StartLookup returns
// on failure.
AsyncHandle lastLookup = 0;

std::pair<AsyncHandle, std::shared_ptr<LookupRequest>> NewLookup() {
  const std::lock_guard<std::mutex> lock(lookupMutex);
  auto request = std::make_shared<LookupRequest>();
  const AsyncHandle handle = ++lastLookup;
  lookups[handle] = request;
  return {handle, request};
}

// Does nothing if a cancel has already removed the handle.
void EndLookup(AsyncHandle handle) {
  const std::lock_guard<std::mutex> lock(lookupMutex);
  lookups.erase(handle);
}

// Lookup threads are joined, at the latest when the process ends, so none is
// still running while the process shuts down.
class LookupThreads {
 public:
  ~LookupThreads() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Worker& worker : workers_) worker.thread.join();
  }
  template <class Work>
  void Start(Work work) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Each start clears out finished workers, so the list does not grow with every lookup made.
    JoinFinished();
    // The flag is shared because the Worker that holds it may move when the vector grows or
    // erases, while the thread keeps writing to it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([work = std::move(work), done]() mutable {
                          work();
                          *done = true;
                        }),
                        done});
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // The caller must hold mutex_. Only workers whose flag is set are joined, so this does not wait
  // for a lookup in progress.
  void JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (*it->done) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

// Defined after lookups and lookupMutex, so it is destroyed before them, and workers that are
// still finishing can call EndLookup.
LookupThreads lookupThreads;

// Runs a lookup on a worker thread; its completion is posted to the window
// unless the request was canceled first.
template <class Lookup>
AsyncHandle StartLookup(NotificationWindow* window, unsigned message, Lookup lookup) {
  if (window == nullptr) {
    Fail(ErrorInvalidArgument);
    return 0;
  }
  // The request is registered before its thread starts, so that even a very quick worker finds its
  // entry to remove.
  auto [handle, request] = NewLookup();
  try {
    // Poster is called here, on the caller's thread, and the worker keeps only its result. The
    // captures with initializers are needed because structured bindings cannot be captured by name
    // before C++20.
    lookupThreads.Start([post = window->Poster(), request = request, handle = handle, message, lookup]() mutable {
      Notification notification;
      notification.message = message;
      notification.handle = handle;
      lookup(notification);
      if (!request->canceled) post(std::move(notification));
      EndLookup(handle);
    });
  } catch (const std::system_error&) {
    EndLookup(handle);
    // The same number that ToWinsockError gives for ENOBUFS, used when no thread could be started.
    lastError = 10055;
    return 0;
  }
  return handle;
}

// The addresses of name that the resolver gives for family (AF_INET, or
// AF_UNSPEC for IPv6 and IPv4 alike), in its order.
bool Resolve(const char* name, int family, std::vector<SocketAddressIn>* found, int* error) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  const int status = ::getaddrinfo(name, nullptr, &hints, &result);
  if (status != 0) {
    *error = ToLookupError(status);
    return false;
  }
  for (const addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
    SocketAddressIn address;
    if (entry->ai_family == AF_INET) {
      address.address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
    } else if (entry->ai_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      address.family = AddressFamilyInet6;
      std::memcpy(address.address6.data(), &in6->sin6_addr, address.address6.size());
      address.scopeId = in6->sin6_scope_id;
    } else {
      continue;
    }
    found->push_back(address);
  }
  ::freeaddrinfo(result);
  if (found->empty()) {
    *error = ErrorNoData;
    return false;
  }
  return true;
}

bool ResolveHost(const char* name, std::vector<std::uint32_t>* addresses, int* error) {
  std::vector<SocketAddressIn> found;
  if (!Resolve(name, AF_INET, &found, error)) return false;
  for (const SocketAddressIn& address : found) addresses->push_back(address.address);
  return true;
}

bool ResolveService(const char* name, const char* protocol, std::uint16_t* port) {
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  // An unknown service is reported as success with a null result, so both have to be tested. The
  // port is later copied out in network byte order, as s_port holds it.
  if (::getservbyname_r(name, protocol, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return false;
  }
  *port = static_cast<std::uint16_t>(found->s_port);
  return true;
}

int StandInStartup(std::uint16_t version) {
  // The low byte is the major version and the high byte the minor one: 0x0101 is 1.1 and accepted,
  // 0x0001 is 1.0 and refused. The error is returned directly and not stored in lastError.
  const int major = version & 0xFF;
  const int minor = version >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return 10092;
  ++startups;
  return 0;
}

int StandInCleanup() {
  // A cleanup without a matching startup fails, so the count does not fall below zero in this
  // case.
  if (startups <= 0) return Fail(10093);
  --startups;
  return 0;
}

SocketHandle StandInSocket(int family, int type, int protocol) {
  const bool known = family == AddressFamilyInet || family == AddressFamilyInet6;
  if (!known || type != SocketTypeStream) {
    Fail(!known ? 10047 : 10044);
    return InvalidSocket;
  }
  const int socket = ::socket(family == AddressFamilyInet ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, protocol);
  if (socket < 0) FailErrno();
  return socket < 0 ? InvalidSocket : socket;
}

int StandInConnect(SocketHandle socket, const SocketAddressIn* address) {
  if (address == nullptr) return Fail(10014);
  sockaddr_storage storage{};
  socklen_t size = sizeof(sockaddr_in);
  if (address->family == AddressFamilyInet6) {
    auto* target = reinterpret_cast<sockaddr_in6*>(&storage);
    target->sin6_family = AF_INET6;
    target->sin6_port = address->port;
    std::memcpy(&target->sin6_addr, address->address6.data(), address->address6.size());
    target->sin6_scope_id = address->scopeId;
    size = sizeof(sockaddr_in6);
  } else {
    auto* target = reinterpret_cast<sockaddr_in*>(&storage);
    target->sin_family = AF_INET;
    target->sin_port = address->port;
    target->sin_addr.s_addr = address->address;
  }
  NotificationWindow* window = WatcherOf(socket);
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&storage), size) == 0) {
    if (window != nullptr) window->ConnectCompleted(socket);
    return 0;
  }
  if (errno == EINPROGRESS) {
    if (window != nullptr) window->ConnectStarted(socket);
    return Fail(ErrorWouldBlock);
  }
  return FailErrno();
}

int StandInCloseSocket(SocketHandle socket) {
  if (NotificationWindow* window = WatcherOf(socket)) {
    // The window must let go of the socket before it is closed, because the system may give the
    // same number to the next descriptor opened.
    window->Unwatch(socket);
    const std::lock_guard<std::mutex> lock(watchMutex);
    watchers.erase(socket);
  }
  return ::close(socket) == 0 ? 0 : FailErrno();
}

int StandInRecv(SocketHandle socket, char* buffer, int length, int flags) {
  const auto received = ::recv(socket, buffer, static_cast<std::size_t>(length), flags);
  // Saved now because the calls to the window below may change errno.
  const int error = errno;
  // Told after every recv, including one that failed or reached the end of the stream.
  if (NotificationWindow* window = WatcherOf(socket)) window->ReadConsumed(socket);
  if (received < 0) return Fail(ToWinsockError(error));
  // Acknowledge at once: a server that writes its reply line and the text
  // after it separately holds the text back until our (delayed) ACK of the
  // line arrives, about 40 ms per exchange. Linux resets this after use.
  if (received > 0) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }
  return static_cast<int>(received);
}

int StandInSend(SocketHandle socket, const char* buffer, int length, int flags) {
  // MSG_NOSIGNAL turns a write to a dropped connection into EPIPE instead of a signal that would
  // end the process; the caller then sees 10054, as for a reset.
  const auto sent = ::send(socket, buffer, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
  if (sent >= 0) return static_cast<int>(sent);
  const int error = ToWinsockError(errno);
  if (error == ErrorWouldBlock) {
    // The window learns that the send buffer is full; other errors are only returned.
    if (NotificationWindow* window = WatcherOf(socket)) window->WriteBlocked(socket);
  }
  return Fail(error);
}

std::uint16_t StandInHtons(std::uint16_t value) { return htons(value); }

std::uint32_t StandInInetAddr(const char* text) {
  in_addr address{};
  if (text == nullptr || ::inet_aton(text, &address) == 0) return AddressNone;
  return address.s_addr;
}

int StandInGetLastError() { return lastError; }

bool StandInIsBlocking() { return false; }

// Calls never block here, so there is never a blocking call to cancel.
int StandInCancelBlockingCall() { return Fail(ErrorInvalidArgument); }

AsyncHandle StandInAsyncGetHostByName(NotificationWindow* window, unsigned message, const char* name) {
  // The name is copied because the worker may run after the caller's string is gone.
  return StartLookup(window, message, [name = std::string(name != nullptr ? name : "")](Notification& done) {
    int error = 0;
    // The error travels in the upper 16 bits of lParam: 11004 becomes 0x2AFC0000.
    if (!ResolveHost(name.c_str(), &done.addresses, &error)) done.lParam = static_cast<std::uint32_t>(error) << 16;
  });
}

AsyncHandle StandInAsyncGetAddrInfo(NotificationWindow* window, unsigned message, const char* name) {
  return StartLookup(window, message, [name = std::string(name != nullptr ? name : "")](Notification& done) {
    int error = 0;
    if (!Resolve(name.c_str(), AF_UNSPEC, &done.found, &error)) done.lParam = static_cast<std::uint32_t>(error) << 16;
  });
}

AsyncHandle StandInAsyncGetServByName(NotificationWindow* window, unsigned message, const char* name,
                                      const char* protocol) {
  return StartLookup(window, message,
                     [name = std::string(name != nullptr ? name : ""),
                      protocol = std::string(protocol != nullptr ? protocol : "")](Notification& done) {
                       if (!ResolveService(name.c_str(), protocol.c_str(), &done.port)) {
                         done.lParam = static_cast<std::uint32_t>(ErrorNoData) << 16;
                       }
                     });
}

// Marks the request so that the worker drops its result; the lookup itself still runs to its end.
// Canceling twice, or after completion, fails because the entry is gone.
int StandInCancelAsyncRequest(AsyncHandle request) {
  const std::lock_guard<std::mutex> lock(lookupMutex);
  const auto it = lookups.find(request);
  if (it == lookups.end()) return Fail(ErrorInvalidArgument);
  it->second->canceled = true;
  lookups.erase(it);
  return 0;
}

int StandInAsyncSelect(SocketHandle socket, NotificationWindow* window, unsigned message, long events) {
  if (window == nullptr) return Fail(ErrorInvalidArgument);
  const int flags = ::fcntl(socket, F_GETFL);
  // Non-blocking mode is set before the window is involved; if that fails, neither the window nor
  // the map is changed.
  if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return FailErrno();
  window->Watch(socket, message, events);
  const std::lock_guard<std::mutex> lock(watchMutex);
  watchers[socket] = window;
  return 0;
}

bool StandInGetHostByName(const char* name, std::vector<std::uint32_t>* addresses) {
  int error = 0;
  // Fail returns SocketError, which is not 0, so the comparison records the error and yields false
  // in one expression.
  if (name == nullptr || addresses == nullptr) return Fail(ErrorInvalidArgument) == 0;
  if (!ResolveHost(name, addresses, &error)) return Fail(error) == 0;
  return true;
}

int StandInGetHostName(char* name, int length) {
  return ::gethostname(name, static_cast<std::size_t>(length)) == 0 ? 0 : FailErrno();
}

bool StandInGetServByName(const char* name, const char* protocol, std::uint16_t* port) {
  if (name == nullptr || port == nullptr) return Fail(ErrorInvalidArgument) == 0;
  // Without a protocol the service is looked up for tcp.
  if (!ResolveService(name, protocol != nullptr ? protocol : "tcp", port)) return Fail(ErrorNoData) == 0;
  return true;
}

// The pointer must be cast back to its real type before it is called. Naming that type in the
// table lets the compiler check that each function has the expected signature.
template <class F>
GenericFunction Erase(F function) {
  return reinterpret_cast<GenericFunction>(function);
}

}  // namespace

const char* SocketLibraryFileName() { return "libc.so.6"; }

// The handle plays no part in finding functions, since FindSocketFunction uses its own table; it
// only has to be given back to UnloadSocketLibrary.
void* LoadSocketLibrary(const std::string& fileName) { return ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL); }

void UnloadSocketLibrary(void* handle) {
  if (handle != nullptr) ::dlclose(handle);
}

GenericFunction FindSocketFunction(const std::string& name) {
  static const std::map<std::string, GenericFunction> table = {
      {"WSAStartup", Erase<WSAStartupFunction>(StandInStartup)},
      {"WSACleanup", Erase<WSACleanupFunction>(StandInCleanup)},
      {"socket", Erase<SocketFunction>(StandInSocket)},
      {"connect", Erase<ConnectFunction>(StandInConnect)},
      {"closesocket", Erase<CloseSocketFunction>(StandInCloseSocket)},
      {"recv", Erase<RecvFunction>(StandInRecv)},
      {"send", Erase<SendFunction>(StandInSend)},
      {"htons", Erase<HtonsFunction>(StandInHtons)},
      {"inet_addr", Erase<InetAddrFunction>(StandInInetAddr)},
      {"WSAGetLastError", Erase<WSAGetLastErrorFunction>(StandInGetLastError)},
      {"WSAIsBlocking", Erase<WSAIsBlockingFunction>(StandInIsBlocking)},
      {"WSACancelBlockingCall", Erase<WSACancelBlockingCallFunction>(StandInCancelBlockingCall)},
      {"WSAAsyncGetHostByName", Erase<WSAAsyncGetHostByNameFunction>(StandInAsyncGetHostByName)},
      {"WSAAsyncGetAddrInfo", Erase<WSAAsyncGetAddrInfoFunction>(StandInAsyncGetAddrInfo)},
      {"WSAAsyncGetServByName", Erase<WSAAsyncGetServByNameFunction>(StandInAsyncGetServByName)},
      {"WSACancelAsyncRequest", Erase<WSACancelAsyncRequestFunction>(StandInCancelAsyncRequest)},
      {"WSAAsyncSelect", Erase<WSAAsyncSelectFunction>(StandInAsyncSelect)},
      {"gethostbyname", Erase<GetHostByNameFunction>(StandInGetHostByName)},
      {"gethostname", Erase<GetHostNameFunction>(StandInGetHostName)},
      {"getservbyname", Erase<GetServByNameFunction>(StandInGetServByName)},
  };
  const auto it = table.find(name);
  return it != table.end() ? it->second : nullptr;
}

}  // namespace nx::platform
