#pragma once

namespace nx::platform {

// Gives the memory pages that lie wholly inside [begin, end) back to the
// system, for a buffer whose bytes there will not be read again: they are
// lost (reading them gives zeros or anything), while writing there stays
// allowed. A system that cannot discard them keeps them.
void DiscardPages(char* begin, char* end) noexcept;

}  // namespace nx::platform
