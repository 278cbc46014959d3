#include "platform/win32/AddressLookup.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>

namespace nx::platform {

namespace {

struct TLookup {
  HWND window = nullptr;
  unsigned message = 0;
  std::string name;
  bool canceled = false;
  int error = 0;
  std::vector<SocketAddressIn> found;
};

std::mutex lookupsMutex;
std::map<AsyncHandle, std::shared_ptr<TLookup>> lookups;
// Our handles sit far above the socket library's, so the two never meet.
AsyncHandle lastHandle = AsyncHandle{1} << (sizeof(AsyncHandle) * 8 - 2);

void Resolve(TLookup& lookup) {
  using GetAddrInfo = int(WSAAPI*)(const char*, const char*, const ADDRINFOA*, ADDRINFOA**);
  using FreeAddrInfo = void(WSAAPI*)(ADDRINFOA*);
  const auto getAddrInfo = reinterpret_cast<GetAddrInfo>(reinterpret_cast<void (*)()>(SystemSocketFunction("getaddrinfo")));
  const auto freeAddrInfo =
      reinterpret_cast<FreeAddrInfo>(reinterpret_cast<void (*)()>(SystemSocketFunction("freeaddrinfo")));
  if (getAddrInfo == nullptr || freeAddrInfo == nullptr) {
    lookup.error = ErrorNoRecovery;
    return;
  }
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOA* result = nullptr;
  const int status = getAddrInfo(lookup.name.c_str(), nullptr, &hints, &result);
  if (status != 0) {
    lookup.error = ToLookupError(status);
    return;
  }
  for (const ADDRINFOA* entry = result; entry != nullptr; entry = entry->ai_next) {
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
    lookup.found.push_back(address);
  }
  freeAddrInfo(result);
  if (lookup.found.empty()) lookup.error = ErrorNoData;
}

// The thread holds a reference to this module, so that the module is not
// unloaded under it, and gives it back as it ends.
DWORD WINAPI LookupThread(void* parameter) {
  const auto handle = reinterpret_cast<AsyncHandle>(parameter);
  std::shared_ptr<TLookup> lookup;
  {
    const std::lock_guard<std::mutex> lock(lookupsMutex);
    lookup = lookups.at(handle);
  }
  Resolve(*lookup);
  {
    const std::lock_guard<std::mutex> lock(lookupsMutex);
    const bool posted = !lookup->canceled &&
        ::PostMessageA(lookup->window, lookup->message, static_cast<WPARAM>(handle),
                       static_cast<LPARAM>(static_cast<std::uint32_t>(lookup->error) << 16)) != FALSE;
    if (!posted) lookups.erase(handle);
  }
  HMODULE self = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LookupThread), &self);
  ::FreeLibraryAndExitThread(self, 0);
}

}  // namespace

FARPROC SystemSocketFunction(const char* name) {
  static const HMODULE library = [] {
    const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const HMODULE module = ::LoadLibraryA("ws2_32.dll");
    ::SetErrorMode(previousMode);
    return module;
  }();
  return library != nullptr ? ::GetProcAddress(library, name) : nullptr;
}

AsyncHandle StartAddressLookup(HWND window, unsigned message, const std::string& name) {
  AsyncHandle handle = 0;
  {
    const std::lock_guard<std::mutex> lock(lookupsMutex);
    handle = ++lastHandle;
    auto lookup = std::make_shared<TLookup>();
    lookup->window = window;
    lookup->message = message;
    lookup->name = name;
    lookups[handle] = std::move(lookup);
  }
  HMODULE self = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&LookupThread), &self);
  const HANDLE thread = ::CreateThread(nullptr, 0, LookupThread, reinterpret_cast<void*>(handle), 0, nullptr);
  if (thread == nullptr) {
    if (self != nullptr) ::FreeLibrary(self);
    const std::lock_guard<std::mutex> lock(lookupsMutex);
    lookups.erase(handle);
    return 0;
  }
  ::CloseHandle(thread);
  return handle;
}

void TakeAddressLookupResult(Notification& notification) {
  const std::lock_guard<std::mutex> lock(lookupsMutex);
  const auto it = lookups.find(notification.handle);
  if (it == lookups.end()) return;
  notification.found = std::move(it->second->found);
  lookups.erase(it);
}

bool CancelAddressLookup(AsyncHandle request) {
  const std::lock_guard<std::mutex> lock(lookupsMutex);
  const auto it = lookups.find(request);
  if (it == lookups.end()) return false;
  it->second->canceled = true;
  return true;
}

}  // namespace nx::platform
