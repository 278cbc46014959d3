#include "message/QPBatchDecoder.h"

#include <algorithm>

#include "codec/QuotedPrintable.h"

namespace nx {
namespace {

// Lines held before a run is decoded, once a paragraph ends.
constexpr std::size_t RunLines = 512;

// The decoder reads only the first MaxLineLength characters of a line; a "="
// last among them is a soft line break that joins the next line.
bool EndsWithSoftBreak(std::string_view line) {
  const std::size_t used = std::min(line.size(), TQuotedPrintable::MaxLineLength);
  return used > 0 && line[used - 1] == '=';
}

}  // namespace

void TnxQPBatchDecoder::Add(std::string_view line) {
  if (spare_.empty()) {
    lines_.emplace_back(line);
  } else {
    lines_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    lines_.back().assign(line);
  }
  if (lines_.size() >= RunLines && !EndsWithSoftBreak(line)) Flush();
}

void TnxQPBatchDecoder::Finish() {
  if (!lines_.empty()) Flush();
}

void TnxQPBatchDecoder::Flush() {
  TQuotedPrintable codec(output_, lines_);
  codec.Decode();
  for (auto& line : lines_) spare_.push_back(std::move(line));
  lines_.clear();
}

}  // namespace nx
