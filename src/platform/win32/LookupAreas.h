#pragma once

#include <cstdint>
#include <memory>

#include "platform/WinsockApi.h"

namespace nx::platform {

// The result areas of asynchronous lookups. The socket library writes a
// lookup's answer into the area its caller handed over and then posts the
// completion; the area must live until then, even when the request was
// canceled, since a cancel may come too late to stop the writing.
enum class LookupKind { Host, Service };
constexpr int LookupAreaSize = 1024;

std::unique_ptr<char[]> NewLookupArea();
// Keeps area until the completion of request arrives.
void KeepLookupArea(AsyncHandle request, LookupKind kind, std::unique_ptr<char[]> area);
// At a completion: moves the answer of notification.handle into the
// notification (when the lookup succeeded) and frees its area.
void TakeLookupResult(Notification& notification);

// The answers as the socket library lays them out, into the binding's form.
void ReadHostEntry(const void* entry, std::vector<std::uint32_t>& addresses);
std::uint16_t ReadServicePort(const void* entry);

}  // namespace nx::platform
