#include "message/YEncAttachment.h"

#include <string>
#include <utility>

namespace nx {
namespace {

std::string Damage(const TYEncBlock& block) {
  // A missing end outranks the other checks.
  if (!block.Ended) return "truncated";
  // Quoted because a comma may not stand in a bare MIME parameter value.
  if (block.SizeMismatch && block.CrcMismatch) return "\"size,crc32\"";
  if (block.SizeMismatch) return "size";
  if (block.CrcMismatch) return "crc32";
  return {};
}

}  // namespace

std::unique_ptr<TnxAttItem> MakeYEncAttachment(TYEncBlock&& block, std::string_view generatedName, TTextForm form) {
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName(block.Name.empty() ? generatedName : std::string_view(block.Name), form);
  std::string type = item->ContentType();
  if (block.IsPart()) {
    if (block.Part > 0) type += "; part=" + std::to_string(block.Part);
    if (block.Total > 0) type += "; total=" + std::to_string(block.Total);
    if (block.Begin > 0) type += "; begin=" + std::to_string(block.Begin) + "; end=" + std::to_string(block.End);
  }
  if (const std::string damage = Damage(block); !damage.empty()) type += "; damaged=" + damage;
  item->SetContentType(type);
  item->Data().Assign(std::move(block.Data));
  return item;
}

}  // namespace nx
