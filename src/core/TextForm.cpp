#include "core/TextForm.h"

namespace nx {

std::string_view CutText(std::string_view text, std::size_t count, TTextForm form) {
  if (form == TTextForm::AnsiCodePage || text.size() <= count) return text.substr(0, count);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (!continuation && ++characters > count) return text.substr(0, i);
  }
  return text;
}

}  // namespace nx
