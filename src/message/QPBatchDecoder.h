#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"

namespace nx {

// Decodes quoted-printable lines with TQuotedPrintable in runs that end
// between paragraphs. Paragraphs decode independently, so the bytes written
// equal one decoding of all the lines, while only one run of encoded lines is
// held at a time and line buffers are reused.
class TnxQPBatchDecoder {
 public:
  explicit TnxQPBatchDecoder(TStream& output) : output_(output) {}

  void Add(std::string_view line);
  // Decodes the lines still held.
  void Finish();

 private:
  void Flush();

  TStream& output_;
  std::vector<std::string> lines_;
  std::vector<std::string> spare_;
};

}  // namespace nx
