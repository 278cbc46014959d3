#include "message/PostCharset.h"

#include <cstdio>
#include <optional>

#include "platform/AnsiCodePage.h"
#include "platform/Charset.h"

namespace nx {
namespace {

platform::TCharset AnsiCharset() {
  return platform::TCharset::ForCodePage(platform::TAnsiCodePage::Current().Number())
      .value_or(platform::TCharset::Windows1252());
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::string CodePointText(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

}  // namespace

std::string AnsiCharsetLabel(std::string_view bytes) {
  const platform::TCharset charset = AnsiCharset();
  if (charset == platform::TCharset::Windows1252()) {
    for (const char ch : bytes) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte >= 0x80 && byte <= 0x9F) return "windows-1252";
    }
    return "iso-8859-1";
  }
  return std::string(charset.Name());
}

TTextPartForm TextPartForm(const TnxCustomMessage& message, bool hasLongLines) {
  const std::string& custom = message.CustomCharSet();
  if (message.TextForm() == TTextForm::AnsiCodePage) {
    if (!custom.empty()) return {custom, JoinLines(message.Body()), true};
    if (message.CharSet() == csISO8859) {
      std::string bytes = JoinLines(message.Body());
      std::string label = AnsiCharsetLabel(bytes);
      return {std::move(label), std::move(bytes), true};
    }
    return {"us-ascii", hasLongLines ? JoinLines(message.Body()) : std::string(), hasLongLines};
  }
  std::optional<platform::TCharset> charset = platform::TCharset::Utf8();
  if (!custom.empty()) {
    charset = platform::TCharset::Find(custom);
    if (!charset) throw EMessageError("Unknown charset: " + custom);
  }
  std::string text = JoinLines(message.Body());
  if (*charset != platform::TCharset::Utf8()) {
    char32_t unrepresentable = 0;
    std::optional<std::string> bytes = charset->Encode(text, &unrepresentable);
    if (!bytes) {
      throw EMessageError("The text cannot be written in " + custom + ": it holds " + CodePointText(unrepresentable));
    }
    text = std::move(*bytes);
  }
  const bool quotedPrintable = hasLongLines || HasEightBitBytes(text);
  return {custom.empty() ? std::string("utf-8") : custom, std::move(text), quotedPrintable};
}

THeaderWordWriter HeaderWordWriterFor(const TnxCustomMessage& message, std::string_view text) {
  if (message.TextForm() == TTextForm::Utf8) return {platform::TCharset::Utf8(), "utf-8", TTextForm::Utf8};
  const std::string& custom = message.CustomCharSet();
  if (!custom.empty()) {
    const std::optional<platform::TCharset> charset = platform::TCharset::Find(custom);
    return {charset ? *charset : platform::TCharset::Windows1252(), custom, TTextForm::AnsiCodePage};
  }
  return {AnsiCharset(), AnsiCharsetLabel(text), TTextForm::AnsiCodePage};
}

}  // namespace nx
