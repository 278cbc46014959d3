// Decodes arbitrary lines as quoted-printable text; the only error allowed is
// the codec's own (a paragraph beyond its limit).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/Exception.h"
#include "codec/QuotedPrintable.h"
#include "codec/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  lines.push_back(line);
  nx::TMemoryStream out;
  try {
    nx::TQuotedPrintable codec(out, lines);
    codec.Decode();
  } catch (const nx::Exception&) {
  }
  return 0;
}
