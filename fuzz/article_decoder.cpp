// Decodes arbitrary bytes as a fetched article, as bytes and as Unicode text.
// Errors that reach the caller are ours (nx::Exception); anything else, or a
// sanitizer report, is a bug. In Unicode mode every text is valid UTF-8 of at
// most 255 characters.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Stream.h"
#include "message/nxmsg.h"
#include "platform/Charset.h"

namespace {

std::size_t Characters(const std::string& text, nx::TTextForm form) {
  if (form == nx::TTextForm::AnsiCodePage) return text.size();
  std::size_t count = 0;
  for (const char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

bool IsShortText(const std::string& text, nx::TTextForm form) {
  if (form == nx::TTextForm::Utf8 && !nx::platform::IsValidUtf8(text)) return false;
  return Characters(text, form) <= nx::MaxShortField;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const nx::TTextForm form : {nx::TTextForm::AnsiCodePage, nx::TTextForm::Utf8}) {
    nx::TMemoryStream stream;
    stream.Assign(std::string(reinterpret_cast<const char*>(data), size));
    nx::TnxArticle article;
    article.SetTextForm(form);
    article.Clear();
    try {
      article.LoadFromStream(stream);
    } catch (const nx::Exception&) {
      continue;
    }
    if (!IsShortText(article.Subject(), form) || !IsShortText(article.Sender().Name(), form)) __builtin_trap();
    for (int i = 0; i < article.Attachments().Count(); ++i) {
      const auto& item = article.Attachments().Items(i);
      if (item.FileName().empty() || !IsShortText(item.FileName(), form)) __builtin_trap();
    }
  }
  return 0;
}
