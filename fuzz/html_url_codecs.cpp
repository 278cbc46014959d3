// Any input through the HTML and URL codecs: no crash, and the round trips hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "codec/HTMLCodec.h"
#include "codec/URLCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (nx::URLDecodeText(nx::URLEncodeText(text)) != text) std::abort();
  // Raw input may hold malformed escapes, so a conversion error is accepted here, but not in the
  // round trip above.
  try {
    if (nx::URLDecodeText(text).size() > text.size()) std::abort();
  } catch (const nx::EConvertError&) {
  }

  std::string expected = text;
  for (char& c : expected) {
    const auto b = static_cast<unsigned char>(c);
    // LF (10) becomes a space, while tab, CR and 31 stay: "a\nb" is expected back as "a b". The
    // unsigned cast keeps bytes from 128 up out of this range.
    if (b < 31 && b != '\t' && b != '\r') c = ' ';
  }
  if (nx::HTMLDecodeText(nx::HTMLEncodeText(text)) != expected) std::abort();
  if (nx::HTMLDecodeText(text).size() > text.size()) std::abort();
  return 0;
}
