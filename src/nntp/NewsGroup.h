#pragma once

#include <cstdint>
#include <string>

namespace nx {

// One group of the server's list: its name, last and first article numbers
// (-1 when unknown) and its posting flag (zero when none).
struct TnxNewsgroup {
  std::int32_t First = -1;
  std::int32_t Last = -1;
  char PostingFlag = '\0';
  std::string Name;

  bool operator==(const TnxNewsgroup&) const = default;
};

}  // namespace nx
