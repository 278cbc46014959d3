#pragma once

#include <memory>
#include <vector>

#include "nntp/NgInfoItem.h"

namespace nx {

// The header records of one header batch, owned by the list.
class TnxNgInfoList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TnxNgInfoItem& Items(int index) const;
  // Takes the record over; returns it.
  TnxNgInfoItem& Add(std::unique_ptr<TnxNgInfoItem> record);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TnxNgInfoItem>> items_;
};

}  // namespace nx
