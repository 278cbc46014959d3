#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WinsockApi.h"

namespace nx {

// Run-time binding of the socket library: loaded by file name, each function
// looked up by its name at every call, so a missing function fails only the
// call that needs it ("Function %s not found"), an unloaded library fails every
// call ("Winsock is not loaded") and a missing file fails loading ("Winsock not
// found"), all as EWinsockDLLError.
class TskWinsock {
 public:
  using FunctionFinder = std::function<platform::GenericFunction(const std::string& name)>;

  // Loads the library at once.
  explicit TskWinsock(std::string libraryFileName = platform::SocketLibraryFileName(),
                      FunctionFinder finder = platform::FindSocketFunction);
  ~TskWinsock();
  TskWinsock(const TskWinsock&) = delete;
  TskWinsock& operator=(const TskWinsock&) = delete;

  void LoadSocketLibrary();
  void UnloadSocketLibrary();
  bool IsLoaded() const { return handle_ != nullptr; }
  platform::GenericFunction EntryPoint(const std::string& name) const;

  int WSAStartup(std::uint16_t version) const;
  int WSACleanup() const;
  platform::SocketHandle socket(int family, int type, int protocol) const;
  int connect(platform::SocketHandle socket, const platform::SocketAddressIn& address) const;
  int closesocket(platform::SocketHandle socket) const;
  int recv(platform::SocketHandle socket, char* buffer, int length, int flags) const;
  int send(platform::SocketHandle socket, const char* buffer, int length, int flags) const;
  std::uint16_t htons(std::uint16_t value) const;
  std::uint32_t inet_addr(const std::string& text) const;
  int WSAGetLastError() const;
  bool WSAIsBlocking() const;
  int WSACancelBlockingCall() const;
  platform::AsyncHandle WSAAsyncGetHostByName(platform::NotificationWindow& window, unsigned message,
                                              const std::string& name) const;
  platform::AsyncHandle WSAAsyncGetAddrInfo(platform::NotificationWindow& window, unsigned message,
                                            const std::string& name) const;
  platform::AsyncHandle WSAAsyncGetServByName(platform::NotificationWindow& window, unsigned message,
                                              const std::string& name, const std::string& protocol) const;
  int WSACancelAsyncRequest(platform::AsyncHandle request) const;
  int WSAAsyncSelect(platform::SocketHandle socket, platform::NotificationWindow& window, unsigned message,
                     long events) const;
  bool gethostbyname(const std::string& name, std::vector<std::uint32_t>& addresses) const;
  std::string gethostname() const;
  bool getservbyname(const std::string& name, const std::string& protocol, std::uint16_t& port) const;

 private:
  template <class Function>
  Function Bind(const char* name) const {
    return reinterpret_cast<Function>(EntryPoint(name));
  }

  std::string libraryFileName_;
  FunctionFinder finder_;
  void* handle_ = nullptr;
};

// The process's binding, made (and the library loaded) on first use.
TskWinsock& Winsock();

}  // namespace nx
