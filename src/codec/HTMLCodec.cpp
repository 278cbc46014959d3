#include "codec/HTMLCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "codec/ByteScan.h"
#include "core/Exception.h"
#include "codec/MarkedWindows.h"
#include "codec/SlotEncoder.h"
#include "codec/TOutputBuffer.h"

namespace nx {

namespace {

// Row order matters: BuildNames takes the first 67 rows for encoding, so a row meant only for
// decoding belongs after them. If the last five took part, a space would be written as "&nbsp;"
// and a hyphen as "&emdash;".
constexpr std::array<THTMLEntityRow, 72> kRows = {{
    {"quot", 34},
    {"amp", 38},
    {"lt", 60},
    {"gt", 62},
    {"copy", 169},
    {"reg", 174},
    {"Agrave", 192},
    {"Aacute", 193},
    {"Acirc", 194},
    {"Atilde", 195},
    {"Auml", 196},
    {"Aring", 197},
    {"AElig", 198},
    {"Ccedil", 199},
    {"Egrave", 200},
    {"Eacute", 201},
    {"Ecirc", 202},
    {"Euml", 203},
    {"Igrave", 204},
    {"Iacute", 205},
    {"Icirc", 206},
    {"Iuml", 207},
    {"Ntilde", 209},
    {"Ograve", 210},
    {"Oacute", 211},
    {"Ocirc", 212},
    {"Otilde", 213},
    {"Ouml", 214},
    {"Oslash", 216},
    {"Ugrave", 217},
    {"Uacute", 218},
    {"Ucirc", 219},
    {"Uuml", 220},
    {"Yacute", 221},
    {"THORN", 222},
    {"szlig", 223},
    {"agrave", 224},
    {"aacute", 225},
    {"acirc", 226},
    {"atilde", 227},
    {"auml", 228},
    {"aring", 229},
    {"aelig", 230},
    {"ccedil", 231},
    {"egrave", 232},
    {"eacute", 233},
    {"ecirc", 234},
    {"euml", 235},
    {"igrave", 236},
    {"iacute", 237},
    {"icirc", 238},
    {"iuml", 239},
    {"eth", 240},
    {"ntilde", 241},
    {"ograve", 242},
    {"oacute", 243},
    {"ocirc", 244},
    {"otilde", 245},
    {"ouml", 246},
    {"oslash", 248},
    {"ugrave", 249},
    {"uacute", 250},
    {"ucirc", 251},
    {"uuml", 252},
    {"yacute", 253},
    {"thorn", 254},
    {"yuml", 255},
    {"ensp", 32},
    {"emsp", 32},
    {"nbsp", 32},
    {"endash", 45},
    {"emdash", 45},
}};

constexpr std::array<std::string_view, 256> BuildNames() {
  std::array<std::string_view, 256> names{};
  // The last five rows name plain ASCII bytes that are never encoded.
  for (std::size_t i = 0; i < 67; ++i) names[kRows[i].Value] = kRows[i].Name;
  return names;
}

// What HTMLEncodeText writes for each byte.
using EncodedByte = TEncodedSlot<8>;

// Names are tried before the plain ASCII branch because the quote, "&", "<" and ">" lie below 127.
// Byte 233 becomes "&eacute;", and byte 160, which has no name here, becomes "&#160;". The longest
// result is a six-letter name with "&" and ";", which exactly fills the eight characters of a
// slot.
constexpr std::array<EncodedByte, 256> BuildEncodeTable() {
  const std::array<std::string_view, 256> names = BuildNames();
  std::array<EncodedByte, 256> table{};
  for (int c = 0; c < 256; ++c) {
    EncodedByte& slot = table[c];
    auto append = [&slot](char ch) { slot.Text[slot.Length++] = ch; };
    const std::string_view name = names[c];
    if (c < 31 && c != '\t' && c != '\r') {
      append(' ');
    } else if (!name.empty()) {
      append('&');
      for (char ch : name) append(ch);
      append(';');
    } else if (c < 127) {
      append(static_cast<char>(c));
    } else {
      append('&');
      append('#');
      if (c >= 100) append(static_cast<char>('0' + c / 100));
      append(static_cast<char>('0' + c / 10 % 10));
      append(static_cast<char>('0' + c % 10));
      append(';');
    }
  }
  return table;
}

// The rows grouped by the first letter of their names, for the named-entity lookup.
struct NameIndex {
  // Bucket c runs from BucketStart[c] up to BucketStart[c + 1]; the 257th entry closes the bucket
  // of byte 255. A letter that starts no name has two equal bounds.
  std::array<std::uint8_t, 257> BucketStart{};
  std::array<std::uint8_t, 72> Rows{};
};

constexpr NameIndex BuildNameIndex() {
  NameIndex index{};
  std::size_t next = 0;
  for (int c = 0; c < 256; ++c) {
    index.BucketStart[c] = static_cast<std::uint8_t>(next);
    for (std::size_t row = 0; row < kRows.size(); ++row) {
      if (static_cast<unsigned char>(kRows[row].Name[0]) == c) index.Rows[next++] = static_cast<std::uint8_t>(row);
    }
  }
  index.BucketStart[256] = static_cast<std::uint8_t>(next);
  return index;
}

// Each row's name as an eight-byte load of the text gives it, with the mask of the name's bytes,
// so that a name is checked with one compare where eight bytes can be read.
struct NameWord {
  std::uint64_t Word = 0;
  std::uint64_t Mask = 0;
};

// The shift follows the machine's byte order so that the word matches a plain memory load. On a
// little-endian machine "lt" gives the word 0x746C and the mask 0xFFFF. Names must stay within
// eight characters to fit.
constexpr std::array<NameWord, 72> BuildNameWords() {
  std::array<NameWord, 72> words{};
  for (std::size_t row = 0; row < kRows.size(); ++row) {
    const std::string_view name = kRows[row].Name;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
      words[row].Word |= std::uint64_t{static_cast<unsigned char>(name[i])} << shift;
      words[row].Mask |= std::uint64_t{0xFF} << shift;
    }
  }
  return words;
}

constexpr std::array<std::string_view, 256> kNames = BuildNames();
constexpr std::array<NameWord, 72> kNameWords = BuildNameWords();
constexpr std::array<EncodedByte, 256> kEncoded = BuildEncodeTable();
constexpr NameIndex kNameIndex = BuildNameIndex();

// The bytes not written as themselves, and the tab and CR (controls, but kept).
constexpr std::array<bytescan::ByteRange, 6> kEscapedRanges = {
    {{0, 30}, {127, 255}, {'"', '"'}, {'&', '&'}, {'<', '<'}, {'>', '>'}}};
// Keeps the ranges and the encoding table in step: a byte outside the ranges must be written as
// itself, since the encoder's block copy passes it through unchanged, and one inside must not. Tab
// and CR are exempt because they are marked but their table text is the byte itself.
static_assert([] {
  for (int c = 0; c < 256; ++c) {
    const bool escaped = bytescan::InAnyRange(kEscapedRanges, static_cast<unsigned char>(c));
    const bool itself = kEncoded[c].Length == 1 && kEncoded[c].Text[0] == static_cast<char>(c);
    if (escaped == itself && c != '\t' && c != '\r') return false;
  }
  return true;
}());

constexpr int kNoRow = -1;

struct RawEntity {
  bool Found = false;
  char Value = 0;
  std::size_t Length = 0;
  int Row = kNoRow;
  std::uint32_t Number = 0;  // a numeric entity's number
};

// Reads the entity whose ampersand is at the 0-based index amp, without allocating.
RawEntity ParseAt(std::string_view text, std::size_t amp) {
  const std::size_t size = text.size();
  std::size_t next = amp + 1;
  if (next < size && text[next] == '#') {
    std::size_t end = next + 1;
    std::uint64_t value = 0;
    while (end < size && text[end] >= '0' && text[end] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[end] - '0');
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return {};
      ++end;
    }
    if (end == next + 1) return {};
    if (end < size && text[end] == ';') ++end;
    return {true, static_cast<char>(value & 0xFF), end - amp, kNoRow, static_cast<std::uint32_t>(value)};
  }
  if (next >= size) return {};
  const auto first = static_cast<unsigned char>(text[next]);
  const std::string_view rest = text.substr(next);
  const bool wide = rest.size() >= 8;
  const std::uint64_t word = wide ? bytescan::Load(rest.data()) : 0;
  for (std::size_t i = kNameIndex.BucketStart[first]; i < kNameIndex.BucketStart[first + 1]; ++i) {
    const std::size_t index = kNameIndex.Rows[i];
    const THTMLEntityRow& row = kRows[index];
    if (wide ? (word & kNameWords[index].Mask) == kNameWords[index].Word : rest.starts_with(row.Name)) {
      std::size_t end = next + row.Name.size();
      if (end < size && text[end] == ';') ++end;
      return {true, static_cast<char>(row.Value), end - amp, static_cast<int>(index)};
    }
  }
  return {};
}

}  // namespace

// These exported copies hold views of string literals, so the names stay valid for the whole run
// of the program.
const std::array<THTMLEntityRow, 72> HTMLEntityTable = kRows;
const std::array<std::string_view, 256> HTMLEntityNames = kNames;

std::string HTMLEncodeText(std::string_view text) {
  std::string result;
  HTMLEncodeText(text, result);
  return result;
}

std::string HTMLDecodeText(std::string_view text, THTMLNarrowing narrow) {
  std::string result;
  HTMLDecodeText(text, result, narrow);
  return result;
}

// A marked byte gets its text from kEncoded; the other bytes stand for themselves, which is why
// the block copy needs no translation.
void HTMLEncodeText(std::string_view text, std::string& result) {
  EncodeThroughSlots(
      text, kEncoded, 4, [](const char* p) { return bytescan::InRangesMask16<kEscapedRanges>(p); },
      [](const char* from, char* to) { std::memcpy(to, from, 16); }, result);
}

void HTMLDecodeText(std::string_view text, std::string& result, THTMLNarrowing narrow) {
  // The decoded text is never longer than the input.
  TOutputBuffer output(result, text.size());
  char* out = output.Room(text.size());
  // Anything an entity does not start is copied as it is, one byte per "&" included.
  auto entityAt = [text, narrow](std::size_t amp, char* dst) {
    RawEntity entity = ParseAt(text, amp);
    // A number above 255 is the code page's character, or stays as written.
    if (entity.Found && entity.Number > 255) {
      const std::optional<char> byte = narrow ? narrow(entity.Number) : std::nullopt;
      entity.Found = byte.has_value();
      if (byte) entity.Value = *byte;
    }
    *dst = entity.Found ? entity.Value : '&';
    return amp + (entity.Found ? entity.Length : 1);
  };
  std::size_t i = markedwindows::Decode(
      text.data(), text.size(), '&', out, [](const char* from, char* to) { std::memcpy(to, from, 16); }, entityAt);
  while (i < text.size()) {
    if (text[i] == '&') {
      i = entityAt(i, out++);
    } else {
      *out++ = text[i++];
    }
  }
  output.Advance(out);
  output.Finish();
}

THTMLEntity ParseHTMLEntity(std::string_view text, std::int32_t pos) {
  // Empty text returns "not found" before the position is checked, so it raises nothing whatever
  // pos is.
  if (text.empty()) return {};
  // The test for pos below 1 comes first, so the conversion to an unsigned index and the
  // subtraction cannot wrap.
  if (pos < 1 || static_cast<std::size_t>(pos) > text.size() || text[static_cast<std::size_t>(pos) - 1] != '&') {
    throw Exception("Invalid HTML entity, must begin with &");
  }
  const RawEntity raw = ParseAt(text, static_cast<std::size_t>(pos) - 1);
  if (!raw.Found) return {};
  THTMLEntity entity;
  entity.Found = true;
  entity.Value = raw.Value;
  entity.Length = static_cast<std::int32_t>(raw.Length);
  entity.Numeric = raw.Row == kNoRow;
  if (!entity.Numeric) entity.Name = std::string(kRows[static_cast<std::size_t>(raw.Row)].Name);
  return entity;
}

}  // namespace nx
