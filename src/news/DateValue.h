#pragma once

#include <string_view>

#include "platform/Variant.h"

namespace nx {

// A Date header's moment as an automation date in UTC; empty when the text
// is not a date that can be read.
platform::TVariant DateValue(std::string_view dateHeader);

}  // namespace nx
