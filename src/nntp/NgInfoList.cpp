/*
 * Gives bounds-checked access to records held by pointer, so a reference from Items or Add
 * outlives later additions, until Clear.
 */
#include "nntp/NgInfoList.h"

#include <string>

namespace nx {

TnxNgInfoItem& TnxNgInfoList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[static_cast<std::size_t>(index)];
}

TnxNgInfoItem& TnxNgInfoList::Add(std::unique_ptr<TnxNgInfoItem> record) {
  items_.push_back(std::move(record));
  return *items_.back();
}

}  // namespace nx
