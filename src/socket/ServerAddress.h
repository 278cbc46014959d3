#pragma once

#include <cstdint>
#include <string>

#include "platform/WinsockApi.h"

namespace nx {

// A server written as "host", "host:port", "[IPv6 address]" or
// "[IPv6 address]:port": its host (without the brackets).
std::string HostOfServer(const std::string& server);
// Its port, or 0 when none is written (or the text after the colon is no number).
std::uint16_t ExplicitPort(const std::string& server);
// An address as the log shows it: "127.0.0.1", "[2001:db8::1]" (RFC 5952's
// shortest form).
std::string AddressText(const platform::SocketAddressIn& address);

}  // namespace nx
