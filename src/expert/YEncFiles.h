#pragma once

#include <string>
#include <string_view>

#include "core/Stream.h"
#include "codec/YEncBlock.h"

namespace nx {

// The yEnc file plumbing of TExpert.

// Writes input, from its position to its end, as one yEnc block named name:
// the =ybegin line, data lines of 128 characters and the =yend line with the
// size and CRC32.
void WriteYEncFile(TStream& input, TStream& output, std::string_view name);

// Finds the first =ybegin line of text and reads its block into block; false when there is none.
bool FindYEncBlock(std::string_view text, TYEncBlock& block);

// Why a decoded block is not what it declares, or empty when it is.
std::string YEncDamageText(const TYEncBlock& block);

}  // namespace nx
