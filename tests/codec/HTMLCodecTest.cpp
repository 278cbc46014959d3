#include "codec/HTMLCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "../support/TestHelpers.h"

namespace nx {
namespace {

using test::MessageOf;

// Taking numbers allows a zero byte, which would end a plain literal, and avoids hex escapes that
// swallow a following letter or digit.
std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(v);
  return text;
}

TEST(HTMLEntityTablesTest, NamesAndRowsAgree) {
  int named = 0;
  for (int b = 0; b < 256; ++b) {
    if (HTMLEntityNames[b].empty()) continue;
    ++named;
    bool inTable = false;
    for (const auto& row : HTMLEntityTable) inTable |= row.Name == HTMLEntityNames[b] && row.Value == b;
    EXPECT_TRUE(inTable) << HTMLEntityNames[b];
  }
  EXPECT_EQ(named, 67);
  // These bytes must stay nameless: 208, 215, 247 and 160 are encoded as numbers, and 39, 32 and
  // 45 pass through unchanged.
  for (int b : {208, 215, 247, 39, 160, 32, 45}) EXPECT_TRUE(HTMLEntityNames[b].empty()) << b;

  for (const auto& row : HTMLEntityTable) {
    EXPECT_LE(row.Name.size(), 10u);
    const bool asciiOnly = row.Name == "ensp" || row.Name == "emsp" || row.Name == "nbsp" ||
                           row.Name == "endash" || row.Name == "emdash";
    // Five names stand for a plain space or hyphen. They can be decoded but are never produced,
    // since HTMLEntityNames is empty at 32 and 45.
    if (asciiOnly) {
      EXPECT_EQ(row.Value, row.Name.ends_with("sp") ? 32 : 45) << row.Name;
    } else {
      EXPECT_EQ(HTMLEntityNames[row.Value], row.Name);
    }
    // No name may begin another. As the semicolon is optional, "&ampersand" matches "amp" at once,
    // and a prefix pair would make the result depend on row order. A duplicated name fails here
    // too, because rows are told apart by address.
    for (const auto& other : HTMLEntityTable) {
      if (&other != &row) {
        EXPECT_FALSE(other.Name.starts_with(row.Name)) << row.Name << " / " << other.Name;
      }
    }
  }
}

TEST(HTMLEncodeTextTest, EntitiesNumbersAndControlCharacters) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const std::vector<Case> cases = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
      {Bytes({0xE9}), "&eacute;"},
      {Bytes({0xA9}), "&copy;"},
      {Bytes({0xAE}), "&reg;"},
      {Bytes({0xA0}), "&#160;"},
      {Bytes({0xD0, 0xD7, 0xF7}), "&#208;&#215;&#247;"},
      {Bytes({0x7F}), "&#127;"},
      {Bytes({0x80, 0xFF, 0xDE}), "&#128;&yuml;&THORN;"},
      {"a\nb", "a b"},
      {"a\tb\rc", "a\tb\rc"},
      {Bytes({0x1F}), Bytes({0x1F})},
      {Bytes({0x00, 0x01, 0x1E}), "   "},
      {"", ""},
      {"plain text ~!", "plain text ~!"},
  };
  // The control range ends at 30, not 31: 0x1E becomes a space and 0x1F is kept. Tab and carriage
  // return survive, whereas a line feed turns into a space.
  for (const auto& c : cases) EXPECT_EQ(HTMLEncodeText(c.text), c.encoded) << c.encoded;
}

TEST(HTMLDecodeTextTest, RecognisedAndMalformedEntities) {
  struct Case {
    std::string text;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"&lt;b&gt;", "<b>"},
      {"&amp;amp;", "&amp;"},
      {"&#65;", "A"},
      {"&#65", "A"},
      {"&#65x", "Ax"},
      // Above 255 a number needs the code page's character; without one it stays.
      {"&#321;", "&#321;"},
      {"&#0233;", Bytes({0xE9})},
      {"&#2147483647;", "&#2147483647;"},
      {"&#2147483648;", "&#2147483648;"},
      {"&AMP;", "&AMP;"},
      {"&ampersand", "&ersand"},
      {"&nbsp;&ensp;&emsp;", "   "},
      {"&endash;&emdash", "--"},
      {"&mdash;", "&mdash;"},
      {"&#;", "&#;"},
      {"&", "&"},
      {"a & b", "a & b"},
      {"&&lt", "&<"},
      {"&#99999999999;", "&#99999999999;"},
      {"&eacute;t&eacute;", Bytes({0xE9, 't', 0xE9})},
      {"&Eacute", Bytes({0xC9})},
      {"&THORN;&thorn;", Bytes({0xDE, 0xFE})},
      {std::string("&\0;", 3), std::string("&\0;", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(HTMLDecodeText(c.text), c.decoded) << c.text;
}

TEST(HTMLDecodeTextTest, NumbersAbove255TakeTheCodePagesByteOrStay) {
  const THTMLNarrowing windows1252 = [](char32_t c) -> std::optional<char> {
    if (c == 0x20AC) return '\x80';
    if (c == 0x2122) return '\x99';
    return std::nullopt;
  };
  EXPECT_EQ(HTMLDecodeText("&#8364;&#8482 &#321; &#65;", windows1252), "\x80\x99 &#321; A");
  EXPECT_EQ(HTMLDecodeText("&#8364;", nullptr), "&#8364;");
  // The wide loop and the tail loop agree.
  const std::string longText = std::string(200, 'x') + "&#8364;" + std::string(200, 'y') + "&#321;";
  EXPECT_EQ(HTMLDecodeText(longText, windows1252), std::string(200, 'x') + "\x80" + std::string(200, 'y') + "&#321;");
}

TEST(ParseHTMLEntityTest, ReportsByteLengthKindAndName) {
  struct Case {
    std::string text;
    // Counted from 1 and must point at the ampersand itself.
    std::int32_t pos;
    bool found;
    int value;
    // Counts from the ampersand through one optional semicolon: "&#00065;;" gives 1 + 1 + 5 + 1 =
    // 8, leaving the second semicolon as text.
    std::int32_t length;
    bool numeric;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"x&amp;y", 2, true, '&', 5, false, "amp"},
      {"&ampy", 1, true, '&', 4, false, "amp"},
      {"&#65;", 1, true, 'A', 5, true, ""},
      {"&#65", 1, true, 'A', 4, true, ""},
      {"&#00065;;", 1, true, 'A', 8, true, ""},
      {"&#256", 1, true, 0, 5, true, ""},
      {"&emdash;", 1, true, '-', 8, false, "emdash"},
      {"&#", 1, false, 0, 0, false, ""},
      {"&#x41;", 1, false, 0, 0, false, ""},
      {"&unknown;", 1, false, 0, 0, false, ""},
      {"a&", 2, false, 0, 0, false, ""},
      {"&l", 1, false, 0, 0, false, ""},
      {"", 1, false, 0, 0, false, ""},
      {"", 0, false, 0, 0, false, ""},
  };
  for (const auto& c : cases) {
    const THTMLEntity entity = ParseHTMLEntity(c.text, c.pos);
    // Found has to be asked before Value: "&#256" is a valid entity whose value wraps to 0, the
    // same value a failed parse reports.
    EXPECT_EQ(entity.Found, c.found) << c.text;
    EXPECT_EQ(static_cast<unsigned char>(entity.Value), c.value) << c.text;
    EXPECT_EQ(entity.Length, c.length) << c.text;
    EXPECT_EQ(entity.Numeric, c.numeric) << c.text;
    EXPECT_EQ(entity.Name, c.name) << c.text;
  }
}

TEST(ParseHTMLEntityTest, PositionWithoutAmpersandRaises) {
  struct Case {
    std::string text;
    std::int32_t pos;
  };
  // Positions outside a non-empty text raise just like a wrong character does; an empty text only
  // reports nothing found, as the table above shows.
  const std::vector<Case> cases = {{"a&b", 1}, {"a&b", 3}, {"&", 0}, {"&", 2}, {"&", -5}};
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf<Exception>([&] { ParseHTMLEntity(c.text, c.pos); }), "Invalid HTML entity, must begin with &")
        << c.text << " at " << c.pos;
  }
}

// Plain forms of the algorithms, one character at a time, for the differential tests.
std::string ReferenceEncode(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Where char is signed, bytes from 128 up would otherwise be negative and be taken for control
    // characters below.
    const int c = static_cast<unsigned char>(ch);
    std::string name;
    // Only the first 67 rows serve encoding. The names for 32 and 45 must lie after them, or
    // ordinary spaces and hyphens would come out as entities.
    for (int i = 0; i < 67; ++i) {
      if (HTMLEntityTable[i].Value == c) name = std::string(HTMLEntityTable[i].Name);
    }
    // Names are tried before the plain range, because "<", ">", "&" and the double quote are
    // themselves below 127.
    if (c < 31 && c != 9 && c != 13) out += ' ';
    else if (!name.empty()) out += "&" + name + ";";
    else if (c <= 126) out += ch;
    else out += "&#" + std::to_string(c) + ";";
  }
  return out;
}

bool ReferenceParse(const std::string& s, std::size_t amp, char& value, std::size_t& length) {
  if (amp + 1 < s.size() && s[amp + 1] == '#') {
    std::string digits;
    std::size_t i = amp + 2;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) digits += s[i++];
    if (digits.empty()) return false;
    const std::size_t nonZero = digits.find_first_not_of('0');
    const std::string significant = nonZero == std::string::npos ? "0" : digits.substr(nonZero);
    if (significant.size() > 10 || (significant.size() == 10 && significant > "2147483647")) return false;
    if (std::stoll(significant) > 255) return false;
    value = static_cast<char>(std::stoll(significant));
    if (i < s.size() && s[i] == ';') ++i;
    length = i - amp;
    return true;
  }
  for (const auto& row : HTMLEntityTable) {
    if (s.compare(amp + 1, row.Name.size(), row.Name) == 0) {
      std::size_t i = amp + 1 + row.Name.size();
      if (i < s.size() && s[i] == ';') ++i;
      value = static_cast<char>(row.Value);
      length = i - amp;
      return true;
    }
  }
  return false;
}

std::string ReferenceDecode(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    char value;
    std::size_t length;
    if (s[i] == '&' && ReferenceParse(s, i, value, length)) {
      out += value;
      i += length;
    } else {
      // A rejected ampersand is copied alone and scanning resumes right after it, so in "&&lt" the
      // second one still starts an entity and the result is "&<".
      out += s[i++];
    }
  }
  return out;
}

// Random text rich in the pieces the entity parser reacts to.
std::string RandomEntityText(std::mt19937& random, int maxPieces) {
  static const std::vector<std::string> pieces = {
      "&", "#", ";", "0", "6", "5", "9", "amp", "lt", "eacute", "Eacute", "nbsp", "emdash", "e", "a",
      "AM", "&#", "&amp", "2147483647", "2147483648", "00000000000", " ", "\n", "\t", "\r", "x"};
  std::uniform_int_distribution<int> count(0, maxPieces);
  // The upper bound is inclusive on purpose: drawing pieces.size() selects one random byte instead
  // of a piece, which brings in values the list lacks.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size());
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int n = count(random); n > 0; --n) {
    const std::size_t p = pick(random);
    text += p == pieces.size() ? std::string(1, static_cast<char>(byte(random))) : pieces[p];
  }
  return text;
}

TEST(HTMLCodecDifferentialTest, FastPathsMatchPlainAlgorithm) {
  // Fixed seeds make a failing case repeatable from the seed and case number in the message.
  for (unsigned seed : {1u, 2u, 3u, 20261215u}) {
    std::mt19937 random(seed);
    // Short texts, and long ones whose entities fall at every offset of the decoder's wide steps.
    for (int i = 0; i < 6000; ++i) {
      const std::string text = RandomEntityText(random, i < 5000 ? 24 : 300);
      ASSERT_EQ(HTMLEncodeText(text), ReferenceEncode(text)) << "seed " << seed << " case " << i;
      ASSERT_EQ(HTMLDecodeText(text), ReferenceDecode(text)) << "seed " << seed << " case " << i;
    }
  }
}

TEST(HTMLCodecDifferentialTest, EncodedTextDecodesBackExceptControlCharacters) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string expected = all;
  for (int b = 0; b < 31; ++b) {
    // Only these bytes are lost for good, as the encoder writes a space for them. The rest return,
    // the ampersand included, since it is itself encoded as "&amp;".
    if (b != 9 && b != 13) expected[b] = ' ';
  }
  EXPECT_EQ(HTMLDecodeText(HTMLEncodeText(all)), expected);
}

}  // namespace
}  // namespace nx
