// Decodes arbitrary bytes as a fetched article. Errors that reach the caller
// are ours (nx::Exception); anything else, or a sanitizer report, is a bug.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Stream.h"
#include "message/nxmsg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nx::TMemoryStream stream;
  stream.Assign(std::string(reinterpret_cast<const char*>(data), size));
  nx::TnxArticle article;
  article.Clear();
  try {
    article.LoadFromStream(stream);
  } catch (const nx::Exception&) {
    return 0;
  }
  if (article.Subject().size() > nx::MaxShortField) __builtin_trap();
  for (int i = 0; i < article.Attachments().Count(); ++i) {
    const auto& item = article.Attachments().Items(i);
    if (item.FileName().empty() || item.FileName().size() > nx::MaxShortField) __builtin_trap();
  }
  return 0;
}
