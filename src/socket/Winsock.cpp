#include "socket/Winsock.h"

#include <utility>

#include "core/MessageTable.h"
#include "socket/SocketExceptions.h"

namespace nx {

namespace {

std::string FunctionNotFound(const std::string& name) { return MessageText(msgFunctionNotFound, name); }

}  // namespace

TskWinsock::TskWinsock(std::string libraryFileName, FunctionFinder finder)
    : libraryFileName_(std::move(libraryFileName)), finder_(std::move(finder)) {
  // handle_ is still null from its initializer here, so the load really happens. A failed load
  // throws out of the constructor, and no half-usable object remains.
  LoadSocketLibrary();
}

TskWinsock::~TskWinsock() { UnloadSocketLibrary(); }

void TskWinsock::LoadSocketLibrary() {
  // Loads are not counted: after two loads a single unload releases the library for every user of
  // this object.
  if (IsLoaded()) return;
  handle_ = platform::LoadSocketLibrary(libraryFileName_);
  if (handle_ == nullptr) throw EWinsockDLLError(MessageText(msgWinsockNotFound));
}

void TskWinsock::UnloadSocketLibrary() {
  if (handle_ == nullptr) return;
  platform::UnloadSocketLibrary(handle_);
  // Clearing the handle makes IsLoaded false and turns a second unload, such as the destructor's
  // after a manual one, into a no-op.
  handle_ = nullptr;
}

// The loaded test comes first, so an unloaded library is reported as such and not as a missing
// function. The result has no real signature yet; the type given to Bind must match the named
// function, since the cast cannot check it.
platform::GenericFunction TskWinsock::EntryPoint(const std::string& name) const {
  if (!IsLoaded()) throw EWinsockDLLError(MessageText(msgWinsockNotLoaded));
  const platform::GenericFunction function = finder_(name);
  if (function == nullptr) throw EWinsockDLLError(FunctionNotFound(name));
  return function;
}

int TskWinsock::WSAStartup(std::uint16_t version) const {
  return Bind<platform::WSAStartupFunction>("WSAStartup")(version);
}

int TskWinsock::WSACleanup() const { return Bind<platform::WSACleanupFunction>("WSACleanup")(); }

platform::SocketHandle TskWinsock::socket(int family, int type, int protocol) const {
  return Bind<platform::SocketFunction>("socket")(family, type, protocol);
}

int TskWinsock::connect(platform::SocketHandle socket, const platform::SocketAddressIn& address) const {
  return Bind<platform::ConnectFunction>("connect")(socket, &address);
}

int TskWinsock::closesocket(platform::SocketHandle socket) const {
  return Bind<platform::CloseSocketFunction>("closesocket")(socket);
}

int TskWinsock::recv(platform::SocketHandle socket, char* buffer, int length, int flags) const {
  return Bind<platform::RecvFunction>("recv")(socket, buffer, length, flags);
}

int TskWinsock::send(platform::SocketHandle socket, const char* buffer, int length, int flags) const {
  return Bind<platform::SendFunction>("send")(socket, buffer, length, flags);
}

std::uint16_t TskWinsock::htons(std::uint16_t value) const {
  return Bind<platform::HtonsFunction>("htons")(value);
}

std::uint32_t TskWinsock::inet_addr(const std::string& text) const {
  // Looked up without the loaded test, as the library has always done for it.
  const platform::GenericFunction function = finder_("inet_addr");
  if (function == nullptr) throw EWinsockDLLError(FunctionNotFound("inet_addr"));
  return reinterpret_cast<platform::InetAddrFunction>(function)(text.c_str());
}

int TskWinsock::WSAGetLastError() const { return Bind<platform::WSAGetLastErrorFunction>("WSAGetLastError")(); }

bool TskWinsock::WSAIsBlocking() const { return Bind<platform::WSAIsBlockingFunction>("WSAIsBlocking")(); }

int TskWinsock::WSACancelBlockingCall() const {
  return Bind<platform::WSACancelBlockingCallFunction>("WSACancelBlockingCall")();
}

// The lookup finishes after this call has returned, with message sent to window, so the window
// must outlive the request or the request be cancelled by its handle.
platform::AsyncHandle TskWinsock::WSAAsyncGetHostByName(platform::NotificationWindow& window, unsigned message,
                                                        const std::string& name) const {
  return Bind<platform::WSAAsyncGetHostByNameFunction>("WSAAsyncGetHostByName")(&window, message, name.c_str());
}

platform::AsyncHandle TskWinsock::WSAAsyncGetAddrInfo(platform::NotificationWindow& window, unsigned message,
                                                      const std::string& name) const {
  return Bind<platform::WSAAsyncGetAddrInfoFunction>("WSAAsyncGetAddrInfo")(&window, message, name.c_str());
}

platform::AsyncHandle TskWinsock::WSAAsyncGetServByName(platform::NotificationWindow& window, unsigned message,
                                                        const std::string& name,
                                                        const std::string& protocol) const {
  return Bind<platform::WSAAsyncGetServByNameFunction>("WSAAsyncGetServByName")(&window, message, name.c_str(),
                                                                                  protocol.c_str());
}

int TskWinsock::WSACancelAsyncRequest(platform::AsyncHandle request) const {
  return Bind<platform::WSACancelAsyncRequestFunction>("WSACancelAsyncRequest")(request);
}

int TskWinsock::WSAAsyncSelect(platform::SocketHandle socket, platform::NotificationWindow& window,
                               unsigned message, long events) const {
  return Bind<platform::WSAAsyncSelectFunction>("WSAAsyncSelect")(socket, &window, message, events);
}

bool TskWinsock::gethostbyname(const std::string& name, std::vector<std::uint32_t>& addresses) const {
  return Bind<platform::GetHostByNameFunction>("gethostbyname")(name.c_str(), &addresses);
}

std::string TskWinsock::gethostname() const {
  char name[256] = {};
  // The zeroed buffer is offered less its last byte, so the text stays terminated even when a name
  // fills all 255 places. A failure gives an empty string.
  if (Bind<platform::GetHostNameFunction>("gethostname")(name, sizeof name - 1) != 0) return {};
  return name;
}

bool TskWinsock::getservbyname(const std::string& name, const std::string& protocol, std::uint16_t& port) const {
  return Bind<platform::GetServByNameFunction>("getservbyname")(name.c_str(), protocol.c_str(), &port);
}

// The static is built once even when threads race for it. If loading throws, it counts as not
// built and the next call tries again.
TskWinsock& Winsock() {
  static TskWinsock binding;
  return binding;
}

}  // namespace nx
