// Feeds a label and bytes to the charset layer: the label up to the first
// line end (an unknown one picks a known encoding by its length), the bytes
// after it. Decoding always gives valid UTF-8; text that encodes decodes
// back to itself; UTF-16 round-trips it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Charset.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view Known[] = {
    "utf-8",     "windows-1252", "iso-8859-2", "iso-8859-7", "koi8-r",   "windows-1251", "windows-1258",
    "ibm866",    "shift_jis",    "euc-jp",     "iso-2022-jp", "gbk",     "gb18030",      "big5",
    "euc-kr",    "utf-16le",     "utf-16be",   "x-user-defined", "iso-2022-kr", "x-mac-cyrillic",
    "macintosh", "windows-874",  "iso-8859-8-i", "koi8-u",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string_view label = end == std::string_view::npos ? std::string_view() : input.substr(0, end);
  const std::string_view bytes = end == std::string_view::npos ? input : input.substr(end + 1);
  const auto found = nx::platform::TCharset::Find(label);
  const nx::platform::TCharset charset =
      found ? *found : *nx::platform::TCharset::Find(Known[label.size() % std::size(Known)]);

  const std::string text = charset.Decode(bytes);
  Check(nx::platform::IsValidUtf8(text));
  char32_t failed = 0;
  if (const auto encoded = charset.Encode(text, &failed)) Check(charset.Decode(*encoded) == text);
  Check(nx::platform::Utf16ToUtf8(nx::platform::Utf8ToUtf16(text)) == text);
  Check(nx::platform::IsValidUtf8(nx::platform::DecodeUndeclared(bytes)));
  // Arbitrary bytes taken as UTF-8 text: the encoder refuses what is not UTF-8.
  if (!nx::platform::IsValidUtf8(bytes)) Check(!charset.Encode(bytes));
  return 0;
}
