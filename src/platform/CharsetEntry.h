#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the charset code knows of one encoding, and the system converter's
// part, which each platform implements (iconv / the code page functions).
namespace nx::platform {

enum class TCharsetKind {
  System,       // converted by the system's converter
  Utf8,         // the forms below are converted by our own code
  Utf16Le,
  Utf16Be,
  Iso2022Jp,    // ASCII and JIS X 0208 by escapes; its pairs are EUC-JP's without the high bits
  UserDefined,  // x-user-defined: bytes 80-FF as U+F780-U+F7FF
  Replacement,  // encodings refused for safety (ISO-2022-KR, HZ, ...): any input is one U+FFFD
};

struct TCharsetEntry {
  std::string_view name;   // the WHATWG name
  const char* systemName;  // the iconv name
  int codePage;            // the Windows code page
  TCharsetKind kind;
};

// The entry of a WHATWG label, already trimmed and lower-cased; null when
// the label is unknown.
const TCharsetEntry* FindCharsetEntry(std::string_view label);
const TCharsetEntry& CharsetEntryNamed(std::string_view name);
const TCharsetEntry* CharsetEntryForCodePage(int codePage);

// The system's conversions of a System entry (and of EUC-JP for
// ISO-2022-JP). SystemDecode appends the UTF-8 text of bytes, a U+FFFD for
// each byte that starts no valid character (moving on by that byte), and
// one for a character cut short at the end. SystemEncode appends the bytes
// of valid UTF-8 text; false, with the character, at the first that the
// encoding cannot represent exactly.
void SystemDecode(const TCharsetEntry& entry, std::string_view bytes, std::string& out);
bool SystemEncode(const TCharsetEntry& entry, std::string_view text, std::string& out, char32_t& unrepresentable);

// ISO-2022-JP, built on SystemDecode/SystemEncode of EUC-JP.
void Iso2022JpDecode(std::string_view bytes, std::string& out);
bool Iso2022JpEncode(std::string_view text, std::string& out, char32_t& unrepresentable);

}  // namespace nx::platform
