#include "codec/HeaderWordWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/HeaderWords.h"

namespace nx {
namespace {

using platform::TCharset;

THeaderWordWriter Utf8Writer() { return {TCharset::Utf8(), "utf-8", TTextForm::Utf8}; }

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Texts of several scripts, each read back whole from the words written for it.
const std::string Texts[] = {
    "Gr\u00fc\u00dfe aus K\u00f6ln",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u042d\u0442\u043e "
    "\u0434\u043b\u0438\u043d\u043d\u0430\u044f \u0441\u0442\u0440\u043e\u043a\u0430 \u043d\u0430 "
    "\u0440\u0443\u0441\u0441\u043a\u043e\u043c \u044f\u0437\u044b\u043a\u0435",
    "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5",
    "\u65e5\u672c\u8a9e\u306e\u4ef6\u540d\u3067\u3059\u3002\u9577\u3044\u4ef6\u540d\u306f\u3044\u304f\u3064\u304b\u306e"
    "\u8a9e\u306b\u5206\u3051\u3089\u308c\u307e\u3059\u3002\u65e5\u672c\u8a9e\u306e\u4ef6\u540d\u3067\u3059",
    "\U0001F600\U0001F389 emoji \U0001D11E and \u00e9",
};

TEST(THeaderWordWriter, WordsHoldWholeCharactersAndReadBackAsTheText) {
  for (const std::string& text : Texts) {
    const std::vector<std::string> words = Utf8Writer().Words(text);
    std::string joined;
    for (const std::string& word : words) {
      EXPECT_LE(word.size(), 75u) << word;
      EXPECT_TRUE(word.starts_with("=?utf-8?")) << word;
      // Each word alone is valid UTF-8: no character is split between two words.
      EXPECT_TRUE(platform::IsValidUtf8(DecodeHeaderWords(word))) << word;
      joined += (joined.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(DecodeHeaderText(joined, TTextForm::Utf8), text);
  }
}

TEST(THeaderWordWriter, ChoosesQForMostlyLatinAndBForOtherScripts) {
  EXPECT_EQ(Utf8Writer().Words("Caf\u00e9"), std::vector<std::string>{"=?utf-8?Q?Caf=C3=A9?="});
  EXPECT_EQ(Utf8Writer().Words("\u041f\u0440\u0438"), std::vector<std::string>{"=?utf-8?B?0J/RgNC4?="});
  // Q escapes everything a phrase may not carry as it is.
  EXPECT_EQ(Utf8Writer().Words("Caf\u00e9, a_b?"), std::vector<std::string>{"=?utf-8?Q?Caf=C3=A9=2C_a=5Fb=3F?="});
}

TEST(THeaderWordWriter, UnstructuredKeepsAsciiWordsAndFoldsWithinLineLimits) {
  const THeaderWordWriter writer = Utf8Writer();
  EXPECT_EQ(writer.Unstructured("Subject: ", "Plain text only"), "Subject: Plain text only");
  EXPECT_EQ(writer.Unstructured("Subject: ", "Re: Caf\u00e9 cr\u00e8me today"),
            "Subject: Re: =?utf-8?Q?Caf=C3=A9_cr=C3=A8me?= today");
  for (const std::string& text : Texts) {
    const std::string line = writer.Unstructured("Subject: ", text + " " + text + " " + text);
    for (const std::string& piece : LinesOf(line)) {
      EXPECT_LE(piece.size(), 76u) << piece;
      for (const char ch : piece) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << piece;
    }
    const std::string unfolded = line.substr(9);
    EXPECT_EQ(DecodeHeaderText(unfolded, TTextForm::Utf8), text + " " + text + " " + text);
  }
}

TEST(THeaderWordWriter, AVeryLongTextStaysWithinLines) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\u4e2d\u6587 ";
  const std::string line = Utf8Writer().Unstructured("Organization: ", text);
  for (const std::string& piece : LinesOf(line)) EXPECT_LE(piece.size(), 76u);
  EXPECT_EQ(DecodeHeaderText(line.substr(14), TTextForm::Utf8), text.substr(0, text.size() - 1) + " ");
}

TEST(THeaderWordWriter, PhrasesAreQuotedWhereNeeded) {
  const THeaderWordWriter writer = Utf8Writer();
  using Tokens = std::vector<std::string>;
  EXPECT_EQ(writer.PhraseTokens("John Doe"), Tokens{"John Doe"});
  EXPECT_EQ(writer.PhraseTokens("Doe, John"), Tokens{"\"Doe, John\""});
  EXPECT_EQ(writer.PhraseTokens("J. \"Jay\" Doe"), Tokens{"\"J. \\\"Jay\\\" Doe\""});
  EXPECT_EQ(writer.PhraseTokens("\"Doe, John\""), Tokens{"\"Doe, John\""});
  EXPECT_EQ(writer.PhraseTokens(""), Tokens{});
  EXPECT_EQ(writer.PhraseTokens("Doe, J\u00f6rg"), Tokens{"=?utf-8?Q?Doe=2C_J=C3=B6rg?="});
}

TEST(THeaderWordWriter, BytesFormWritesTheBytesInTheirCharset) {
  const THeaderWordWriter latin(TCharset::Windows1252(), "iso-8859-1", TTextForm::AnsiCodePage);
  EXPECT_EQ(latin.Unstructured("Subject: ", "Caf\xE9"), "Subject: =?iso-8859-1?Q?Caf=E9?=");
  // A double-byte charset is split between its characters, never inside one.
  const THeaderWordWriter sjis(*TCharset::Find("shift_jis"), "shift_jis", TTextForm::AnsiCodePage);
  const std::string bytes = *TCharset::Find("shift_jis")->Encode(Texts[3]);
  for (const std::string& word : sjis.Words(bytes)) {
    EXPECT_LE(word.size(), 75u);
    EXPECT_EQ(TCharset::Find("shift_jis")->Decode(DecodeHeaderWords(word)).find("\ufffd"), std::string::npos) << word;
  }
}

TEST(THeaderWordWriter, Iso2022JpWordsEachEndInAscii) {
  const THeaderWordWriter writer(*TCharset::Find("iso-2022-jp"), "iso-2022-jp", TTextForm::Utf8);
  const std::vector<std::string> words = writer.Words(Texts[3]);
  ASSERT_GT(words.size(), 1u);
  std::string joined;
  for (const std::string& word : words) {
    EXPECT_LE(word.size(), 75u);
    EXPECT_TRUE(DecodeHeaderWords(word).ends_with("\x1B(B")) << word;
    joined += word + " ";
  }
  EXPECT_EQ(DecodeHeaderText(joined, TTextForm::Utf8), Texts[3] + " ");
}

}  // namespace
}  // namespace nx
