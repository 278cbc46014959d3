// HTML character references of UTF-8 text.
#include "codec/HTMLUnicode.h"

#include <gtest/gtest.h>

#include "codec/HTML4Entities.h"

namespace nx {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct TCase {
  std::u8string_view text;
  std::string_view html;
};

TEST(HTMLEncodeUnicodeTest, NamesWhereHtml4HasOneNumbersElsewhere) {
  const TCase cases[] = {
      {u8"Caf\u00E9 <b> & \"x\"", "Caf&eacute; &lt;b&gt; &amp; &quot;x&quot;"},
      {u8"\u041F\u0440\u0438", "&#1055;&#1088;&#1080;"},
      {u8"\u03B1\u03A9 \u20AC \u2264 \u00A0", "&alpha;&Omega; &euro; &le; &nbsp;"},
      {u8"\u65E5\u672C", "&#26085;&#26412;"},
      {u8"\U0001F600 \U0001D11E", "&#128512; &#119070;"},
      {u8"a\u0001b\tc\r\n\u007F", "a b\tc\r &#127;"},  // controls as the 8-bit encoder writes them
      {u8"", ""},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(HTMLEncodeUnicode(Utf8(text)), html) << html;
  EXPECT_EQ(HTMLEncodeUnicode("a\xFF" "b"), "a&#65533;b");
}

TEST(HTMLDecodeUnicodeTest, EveryNamedAndNumericReference) {
  const TCase cases[] = {
      {u8"\u041F\u0440\u0438", "&#1055;&#x440;&#X438;"},
      {u8"\U0001F600\U0001D11E", "&#128512;&#x1d11e;"},
      {u8"\u03B1\u03A9\u20AC\u2264\u00A0'", "&alpha;&Omega;&euro;&le;&nbsp;&apos;"},
      {u8"\u00E9t\u00E9 \u00C9", "&eacute;t&eacute &Eacute;"},      // ";" may be left out
      {u8"\u2209 \u00AC \u00ACx", "&notin; &not; &notx"},             // the longest name that matches
      {u8"\u03D1 \u03B8", "&thetasym; &theta;"},
      {u8"&#0; &#xD800; &#x110000; &#99999999999;", "&#0; &#xD800; &#x110000; &#99999999999;"},  // no characters
      {u8"&#; &#x; &unknown; &AMP; & a&", "&#; &#x; &unknown; &AMP; & a&"},
      {u8"<\u00E9>", "&lt;&eacute;&gt;"},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(HTMLDecodeUnicode(html), Utf8(text)) << html;
}

TEST(HTMLUnicodeTest, EveryHtml4EntityRoundTrips) {
  for (const auto& entity : HTML4Entities()) {
    const std::string name = "&" + std::string(entity.Name) + ";";
    const std::string decoded = HTMLDecodeUnicode(name);
    EXPECT_EQ(HTMLEncodeUnicode(decoded), name);
    EXPECT_EQ(HTML4EntityCharacter(entity.Name), entity.Character);
    EXPECT_EQ(HTML4EntityName(entity.Character), entity.Name);
  }
  const std::string text =
      Utf8(u8"Gr\u00FC\u00DFe \u2013 \u041F\u0440\u0438\u0432\u0435\u0442 \u65E5\u672C\u8A9E \U0001F600 <&>\"");
  EXPECT_EQ(HTMLDecodeUnicode(HTMLEncodeUnicode(text)), text);
}

}  // namespace
}  // namespace nx
