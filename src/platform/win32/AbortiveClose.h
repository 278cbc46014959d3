#pragma once

#include <cstdint>

namespace nx::platform {

// For a socket the library reported closed without an error: 10054 or 10053
// when the peer reset or aborted the connection, 0 for an orderly end (or
// when nothing can be learnt). Windows gives a reset's error with the close
// event; Wine (8.0) reports a reset as an orderly close.
std::uint16_t AbortiveCloseError(std::uintptr_t socket);

}  // namespace nx::platform
