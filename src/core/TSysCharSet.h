#pragma once

#include <bitset>
#include <initializer_list>
#include <string_view>

namespace nx {

// A set of byte values, used as the delimiter set of the word helpers.
class TSysCharSet {
 public:
  TSysCharSet() = default;
  TSysCharSet(std::initializer_list<char> chars) {
    for (char c : chars) Include(c);
  }
  explicit TSysCharSet(std::string_view chars) {
    for (char c : chars) Include(c);
  }

  void Include(char c) { bits_.set(static_cast<unsigned char>(c)); }
  bool Contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }

 private:
  std::bitset<256> bits_;
};

}  // namespace nx
