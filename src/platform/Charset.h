#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in the charsets of the world. Inside the components Unicode text is
// UTF-8; a TCharset turns the bytes of one encoding into UTF-8 and back. The
// labels are those of the WHATWG Encoding Standard, resolved by one table on
// every platform: "iso-8859-1", "latin1" and "us-ascii" all name
// windows-1252, "gb2312" names GBK, "sjis" Shift_JIS (Windows-31J),
// "ks_c_5601-1987" EUC-KR. The system's converter does the work (iconv on
// Linux, the code page functions on Windows); UTF-8, UTF-16, ISO-2022-JP,
// x-user-defined and "replacement" are converted here, the same everywhere.
namespace nx::platform {

struct TCharsetEntry;

class TCharset {
 public:
  // The encoding a label names, ASCII case and surrounding ASCII blanks
  // ignored; nothing for a label the table does not know.
  static std::optional<TCharset> Find(std::string_view label);
  // The encoding of a Windows code page number; nothing for one the table
  // does not know.
  static std::optional<TCharset> ForCodePage(int number);
  static TCharset Utf8();
  static TCharset Windows1252();

  // The encoding's name, the label to declare it by ("UTF-8",
  // "windows-1252", "Shift_JIS", "ISO-2022-JP", "KOI8-R").
  std::string_view Name() const;
  // Its Windows code page number (65001, 1252, 932, 50220, ...).
  int CodePage() const;

  // The bytes as UTF-8 text; each byte sequence invalid in the encoding
  // becomes U+FFFD. Never fails.
  std::string Decode(std::string_view bytes) const;
  // The encoding's bytes for UTF-8 text; nothing when the text holds a
  // character the encoding cannot represent (or is not valid UTF-8), and
  // then *unrepresentable, when given, is that character (U+FFFD for
  // invalid UTF-8). Never writes a substitute such as "?".
  std::optional<std::string> Encode(std::string_view text, char32_t* unrepresentable = nullptr) const;

  bool operator==(const TCharset& other) const { return entry_ == other.entry_; }

 private:
  explicit TCharset(const TCharsetEntry& entry) : entry_(&entry) {}
  const TCharsetEntry* entry_;
};

// Text whose charset nobody declared (raw 8-bit header text, a body without
// a charset): UTF-8 when the bytes are valid UTF-8, windows-1252 otherwise.
std::string DecodeUndeclared(std::string_view bytes);

// Well-formed UTF-8: no overlong forms, surrogates or code points past
// U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// UTF-8 <-> UTF-16. Invalid UTF-8 sequences and unpaired surrogates become
// U+FFFD; characters beyond U+FFFF are surrogate pairs in UTF-16.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace nx::platform
