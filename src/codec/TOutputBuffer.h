#pragma once

#include <algorithm>
#include <string>

namespace nx {

// Fills a string through a raw pointer for the fast codecs. The string is
// grown ahead of the writer, so a loop may store whole fixed-width slots past
// the written end without checks; its old bytes and memory are reused.
class TOutputBuffer {
 public:
  TOutputBuffer(std::string& target, std::size_t expected) : target_(target) {
    if (target_.size() < expected) target_.resize(expected);
  }

  // The write position, with room for at least count bytes from it.
  char* Room(std::size_t count) {
    if (target_.size() - used_ < count) target_.resize(std::max(target_.size() * 2, used_ + count));
    return target_.data() + used_;
  }
  // Records that everything before end has been written.
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - target_.data()); }
  // Cuts the string to the written bytes.
  void Finish() { target_.resize(used_); }

 private:
  std::string& target_;
  std::size_t used_ = 0;
};

}  // namespace nx
