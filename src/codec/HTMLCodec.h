#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nx {

// HTML character entities for 8-bit Latin-1 text.

struct THTMLEntityRow {
  std::string_view Name;
  unsigned char Value;
};

// Decoding table: 72 names (exact case, none the beginning of another) and their bytes.
extern const std::array<THTMLEntityRow, 72> HTMLEntityTable;
// Encoding table: the entity name of each byte value, empty for most.
extern const std::array<std::string_view, 256> HTMLEntityNames;

struct THTMLEntity {
  bool Found = false;
  char Value = 0;
  // Characters from the ampersand through the last digit, name or ";".
  std::int32_t Length = 0;
  bool Numeric = false;
  // The entity's name; empty for a numeric entity.
  std::string Name;
};

// Named entities for the bytes that have one, "&#n;" for the other bytes from
// 127 up, a space for control characters below 31 other than TAB and CR.
std::string HTMLEncodeText(std::string_view text);
// The byte of the 8-bit text's code page for a character above U+00FF;
// nothing when it has none.
using THTMLNarrowing = std::optional<char> (*)(char32_t character);
// Replaces every entity ParseHTMLEntity recognises; anything else stays. A
// numeric entity above 255 becomes narrow's byte, and stays as written when
// there is none (or no narrow).
std::string HTMLDecodeText(std::string_view text, THTMLNarrowing narrow = nullptr);
// The same, writing into result and reusing its memory (text must not view result).
void HTMLEncodeText(std::string_view text, std::string& result);
void HTMLDecodeText(std::string_view text, std::string& result, THTMLNarrowing narrow = nullptr);
// Reads the entity starting at the 1-based position pos, which must hold "&"
// (else raises "Invalid HTML entity, must begin with &").
THTMLEntity ParseHTMLEntity(std::string_view text, std::int32_t pos);

}  // namespace nx
