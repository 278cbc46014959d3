#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nx {

class TskSocket;

// Hooks of the protocol components; the sender comes first. A hook that is
// not set is skipped.
using TNotifyEvent = std::function<void(TskSocket& sender)>;
// The handler may change the message text.
using TnxErrorEvent = std::function<void(TskSocket& sender, std::string& msg)>;
using TnxProgressEvent = std::function<void(TskSocket& sender, std::int32_t perc, std::int32_t transferred)>;
using TnxNumNotifyEvent = std::function<void(TskSocket& sender, std::int32_t num)>;

}  // namespace nx
