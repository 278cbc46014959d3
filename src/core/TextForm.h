#pragma once

#include <cstddef>
#include <string_view>

#include "platform/TextForm.h"

namespace nx {

using platform::TTextForm;

// The longest head of text holding at most count characters of the form; a
// UTF-8 character is never cut (a byte that cannot start one counts with the
// character before it).
std::string_view CutText(std::string_view text, std::size_t count, TTextForm form);

}  // namespace nx
