#pragma once

#include <cstdint>

#include "message/nxmsgcls.h"

namespace nx {

// The header lines of one article of a header batch, with the article number
// its HEAD reply named.
class TnxNgInfoItem : public TnxHeaders {
 public:
  std::int32_t ArticleNumber = 0;
};

}  // namespace nx
