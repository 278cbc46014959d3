// Any bytes split into lines and joined again with their ends give the bytes
// back: no byte is lost or invented, whatever the line lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/LineStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  nx::TLineStream stream;
  stream.Assign(input);
  stream.Reset();
  std::size_t at = 0;
  for (;;) {
    const std::int64_t start = stream.Position();
    const std::string_view line = stream.ReadLineView();
    if (stream.Eof()) break;
    if (static_cast<std::size_t>(start) != at || input.compare(at, line.size(), line) != 0) std::abort();
    at += line.size();
    // The end that followed: CR LF, LF or CR, or nothing at the very end.
    if (at < size && input[at] == '\r') {
      ++at;
      if (at < size && input[at] == '\n') ++at;
    } else if (at < size && input[at] == '\n') {
      ++at;
    }
    if (static_cast<std::size_t>(stream.Position()) != at) std::abort();
  }
  if (at != size) std::abort();
  return 0;
}
