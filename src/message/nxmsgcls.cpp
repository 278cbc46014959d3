#include "message/nxmsgcls.h"

#include "codec/HeaderWords.h"
#include "core/GenSuppt.h"
#include "core/MessageTable.h"
#include "core/nxutils.h"
#include "platform/AsciiCase.h"
#include "platform/Charset.h"

namespace nx {

namespace {

std::string Cut(std::string_view text) { return std::string(text.substr(0, MaxShortField)); }

// The field name with its colon, as the header lookups compare it.
std::string FieldKey(std::string_view name) {
  // "Subject" and "Subject:" both give "Subject:". The colon keeps "Content" from matching a
  // "Content-Type:" line.
  std::string key(name);
  if (key.empty() || key.back() != ':') key += ':';
  return key;
}

bool IsContinuation(std::string_view line) {
  return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

// Index of the first line that starts the field key, or lines.size().
std::size_t FindField(const std::vector<std::string>& lines, std::string_view key) {
  std::size_t i = 0;
  while (i < lines.size() && !ascii::StartsWithNoCase(lines[i], key)) ++i;
  return i;
}

}  // namespace

std::string CutShortField(std::string_view text, TTextForm form) {
  return std::string(CutText(text, MaxShortField, form));
}

std::string GetHeaderValue(const std::vector<std::string>& lines, std::string_view name, TTextForm form) {
  std::string value = GetWholeHeaderValue(lines, name, form);
  if (ascii::EqualNoCase(FieldKey(name), "REFERENCES:")) return value;
  value.resize(CutText(value, MaxShortField, form).size());
  return value;
}

std::string GetWholeHeaderValue(const std::vector<std::string>& lines, std::string_view name, TTextForm form) {
  if (lines.empty() || name.empty()) return {};
  const std::string key = FieldKey(name);
  std::size_t i = FindField(lines, key);
  if (i == lines.size()) return {};

  const std::string& first = lines[i];
  std::string value = Trim(std::string_view(first).substr(first.find(':') + 1));
  for (++i; i < lines.size() && IsContinuation(lines[i]); ++i) {
    value += ' ';
    value += Trim(lines[i]);
  }
  // References keep their encoded-word look: message identifiers are not text.
  if (ascii::EqualNoCase(key, "REFERENCES:")) return value;
  return DecodeHeaderText(value, form);
}

void RemoveHeader(std::vector<std::string>& headers, std::string_view name) {
  if (headers.empty()) return;
  const std::size_t i = FindField(headers, FieldKey(name));
  if (i == headers.size()) return;
  std::size_t end = i + 1;
  while (end < headers.size() && IsContinuation(headers[end])) ++end;
  // Continuation lines must go too, or they would be read as part of the field before.
  headers.erase(headers.begin() + static_cast<std::ptrdiff_t>(i),
                headers.begin() + static_cast<std::ptrdiff_t>(end));
}

void TnxMailAddress::SetName(std::string_view name, TTextForm form) { name_ = CutShortField(name, form); }

void TnxMailAddress::SetAddress(std::string_view address, TTextForm form) {
  address_ = CutShortField(address, form);
}

void TnxMailAddress::Clear() {
  name_.clear();
  address_.clear();
}

void ParseAddress(std::string_view text, TnxMailAddress& address, TTextForm form) {
  const std::size_t open = text.find('<');
  if (open != std::string_view::npos) {
    const std::size_t close = text.find('>');
    if (close != std::string_view::npos && close > open) {
      address.SetAddress(TrimQuotes(text.substr(open + 1, close - open - 1)), form);
      std::string rest(text.substr(0, open));
      rest += text.substr(close + 1);
      address.SetName(TrimQuotes(rest), form);
    } else {
      address.SetAddress("", form);
      address.SetName(TrimQuotes(text), form);
    }
    return;
  }
  const std::size_t paren = text.find('(');
  if (paren != std::string_view::npos) {
    address.SetAddress(TrimQuotes(text.substr(0, paren)), form);
    // Up to, not including, the last character: the closing ")" (of UTF-8 text, a whole character).
    const std::size_t nameStart = paren + 1;
    std::size_t nameEnd = text.size() - 1;
    const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    while (form == TTextForm::Utf8 && nameEnd > nameStart && continuation(nameEnd)) --nameEnd;
    address.SetName(nameEnd > nameStart ? TrimQuotes(text.substr(nameStart, nameEnd - nameStart))
                                        : std::string(), form);
    return;
  }
  address.SetAddress(text, form);
  address.SetName("", form);
}

void SplitAddress(std::string_view text, std::string& address, std::string& name, TTextForm form) {
  TnxMailAddress parsed;
  ParseAddress(text, parsed, form);
  address = parsed.Address();
  name = parsed.Name();
}

void TnxAttItem::SetFileName(std::string_view name, TTextForm form) {
  if (form == TTextForm::Utf8 && !platform::IsValidUtf8(name)) {
    fileName_ = CutShortField(platform::DecodeUndeclared(name), form);
  } else {
    fileName_ = CutShortField(name, form);
  }
  if (name.empty()) return;
  SetContentType(ContentTypeOfFile(name));
  const std::string type = ascii::ToLower(contentType_);
  if (type == "text/plain" || type == "text/rtf" || type == "text/html") {
    encoding_ = 2;
  } else if (type == "message/rfc822") {
    encoding_ = 0;
  } else {
    encoding_ = 1;
  }
}

void TnxAttItem::SetContentType(std::string_view type) { contentType_ = Cut(type); }

void TnxAttItem::SetEncoding(int encoding) {
  if (encoding < 0 || encoding >= static_cast<int>(TransferEncodingNames.size())) {
    throw EListError("List index out of bounds (" + std::to_string(encoding) + ")");
  }
  encoding_ = encoding;
}

TnxAttItem& TnxAttList::Items(int index) {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return *items_[static_cast<std::size_t>(index)];
}

const TnxAttItem& TnxAttList::Items(int index) const {
  // Shares the bounds check of the other overload, which changes nothing in the list.
  return const_cast<TnxAttList*>(this)->Items(index);
}

void TnxAttList::Add(std::unique_ptr<TnxAttItem> item) {
  if (Count() >= MostItems) {
    ++leftOut_;
    return;
  }
  items_.push_back(std::move(item));
}

void TnxAttList::AddFile(const std::string& path, TTextForm form) {
  if (Count() >= MostItems) throw EListError(MessageText(msgAttachmentsLeftOut, path));
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName(path, form);
  item->Data().LoadFromFile(path, form);
  Add(std::move(item));
}

void TnxAttList::Clear() {
  // Small rooms cost little to make again; only large ones are worth keeping.
  constexpr std::size_t SmallestKeptRoom = 4096;
  leftOut_ = 0;
  if (items_.empty()) return;
  // Rooms that the attachments since the last Clear did not take are unlikely to fit later ones.
  spareRooms_.clear();
  std::size_t kept = 0;
  while (!items_.empty()) {
    std::string room = items_.back()->Data().Release();
    items_.pop_back();
    if (room.capacity() < SmallestKeptRoom || kept + room.capacity() > MostKeptRoom) continue;
    kept += room.capacity();
    room.clear();
    spareRooms_.push_back(std::move(room));
  }
}

std::string TnxAttList::TakeRoom(std::size_t size) {
  // For 8000 bytes a room of up to 9064 is accepted. Among those that fit, the smallest is taken,
  // leaving larger ones for larger attachments.
  const std::size_t most = size + size / 8 + 64;
  auto best = spareRooms_.end();
  for (auto room = spareRooms_.begin(); room != spareRooms_.end(); ++room) {
    const std::size_t capacity = room->capacity();
    if (capacity >= size && capacity <= most && (best == spareRooms_.end() || capacity < best->capacity())) best = room;
  }
  std::string taken;
  if (best != spareRooms_.end()) {
    taken = std::move(*best);
    spareRooms_.erase(best);
  }
  taken.reserve(size);
  return taken;
}

}  // namespace nx
