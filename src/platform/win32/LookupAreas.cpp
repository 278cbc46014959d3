/*
 * Keeps the buffers of running lookups in a map keyed by request handle, under one mutex.
 * KeepLookupArea files a buffer there; TakeLookupResult removes it at the completion and decodes
 * it by its kind into the notification.
 */
#include "platform/win32/LookupAreas.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/win32/Windows.h"

#include <winsock2.h>

namespace nx::platform {

namespace {

struct Area {
  LookupKind kind;
  std::unique_ptr<char[]> bytes;
};

std::mutex areasMutex;
std::map<AsyncHandle, Area> areas;

}  // namespace

std::unique_ptr<char[]> NewLookupArea() { return std::make_unique<char[]>(LookupAreaSize); }

void KeepLookupArea(AsyncHandle request, LookupKind kind, std::unique_ptr<char[]> area) {
  const std::lock_guard<std::mutex> lock(areasMutex);
  areas[request] = Area{kind, std::move(area)};
}

void TakeLookupResult(Notification& notification) {
  Area area;
  {
    const std::lock_guard<std::mutex> lock(areasMutex);
    const auto it = areas.find(notification.handle);
    // An unknown handle leaves the notification as it came.
    if (it == areas.end()) return;
    area = std::move(it->second);
    areas.erase(it);
  }
  // Checked after the erase, so a failed lookup gives up its area too.
  if (NotificationError(notification.lParam) != 0) return;
  if (area.kind == LookupKind::Host) {
    ReadHostEntry(area.bytes.get(), notification.addresses);
  } else {
    notification.port = ReadServicePort(area.bytes.get());
  }
}

void ReadHostEntry(const void* entry, std::vector<std::uint32_t>& addresses) {
  const auto* host = static_cast<const hostent*>(entry);
  if (host->h_addrtype != AF_INET || host->h_length != 4) return;
  for (char** address = host->h_addr_list; address != nullptr && *address != nullptr; ++address) {
    std::uint32_t value = 0;
    // The bytes are copied as they stand, so the value stays in network order.
    std::memcpy(&value, *address, sizeof value);
    addresses.push_back(value);
  }
}

// The port also stays in network order: 80 reads as 0x5000 on a little-endian machine.
std::uint16_t ReadServicePort(const void* entry) {
  return static_cast<std::uint16_t>(static_cast<const servent*>(entry)->s_port);
}

}  // namespace nx::platform
