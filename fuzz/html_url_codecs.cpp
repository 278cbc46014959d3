// Any input through the HTML and URL codecs, the 8-bit and the Unicode forms:
// no crash, and the round trips hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "codec/HTMLCodec.h"
#include "codec/HTMLUnicode.h"
#include "codec/URLCodec.h"
#include "platform/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (nx::URLDecodeText(nx::URLEncodeText(text)) != text) std::abort();
  try {
    if (nx::URLDecodeText(text).size() > text.size()) std::abort();
  } catch (const nx::EConvertError&) {
  }

  std::string expected = text;
  for (char& c : expected) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 31 && b != '\t' && b != '\r') c = ' ';
  }
  if (nx::HTMLDecodeText(nx::HTMLEncodeText(text)) != expected) std::abort();
  if (nx::HTMLDecodeText(text).size() > text.size()) std::abort();
  const auto narrow = [](char32_t c) -> std::optional<char> {
    if (c % 3 == 0) return static_cast<char>(c & 0xFF);
    return std::nullopt;
  };
  if (nx::HTMLDecodeText(text, narrow).size() > text.size()) std::abort();

  // UTF-8 text: the Unicode forms round-trip, and decoding never lengthens.
  if (nx::HTMLDecodeUnicode(text).size() > text.size()) std::abort();
  if (nx::platform::IsValidUtf8(text) && nx::HTMLDecodeUnicode(nx::HTMLEncodeUnicode(text)) != expected) std::abort();
  return 0;
}
