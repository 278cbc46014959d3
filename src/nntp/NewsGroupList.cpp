#include "nntp/NewsGroupList.h"

#include <cstring>

#include "nntp/ReplyWords.h"

namespace nx {

const TnxNewsgroup& TnxNewsGroupList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

// Casting const away is allowed because this object is not const, and the bounds check stays in
// one place.
TnxNewsgroup& TnxNewsGroupList::Items(int index) {
  return const_cast<TnxNewsgroup&>(static_cast<const TnxNewsGroupList&>(*this).Items(index));
}

void TnxNewsGroupList::Add(TnxNewsgroup entry) { items_.push_back(std::move(entry)); }

void TnxNewsGroupList::Clear() { items_.clear(); }

// "misc.test 20 5 y" gives Last 20, First 5 and flag y. A missing or non-numeric number becomes
// -1, so even an empty line yields an entry.
TnxNewsgroup TnxNewsGroupList::ParseLine(std::string_view line) {
  TnxNewsgroup entry;
  entry.Name = ReplyWord(line, 0, true);
  entry.Last = ReplyNumber(line, 1);
  entry.First = ReplyNumber(line, 2);
  const std::string flag = ReplyWord(line, 3, true);
  if (!flag.empty()) entry.PostingFlag = flag[0];
  return entry;
}

void TnxNewsGroupList::LoadFromText(std::string_view text) {
  // Zero bytes do not end the text: files that hold one in the flag position
  // are read to their end.
  items_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    items_.push_back(ParseLine(text.substr(start, end - start)));
    // CR LF is one line break; without this step its LF would add an empty entry after each line.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

void TnxNewsGroupList::LoadFromStream(TStream& stream) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
    LoadFromText(memory->View());
    return;
  }
  stream.SetPosition(0);
  TMemoryStream copy;
  copy.CopyFrom(stream, stream.Size());
  LoadFromText(copy.View());
}

void TnxNewsGroupList::LoadFromFile(const std::string& fileName, TTextForm form) {
  TFileStream file(fileName, FileMode::OpenRead, form);
  LoadFromStream(file);
}

void TnxNewsGroupList::SaveToStream(TStream& stream) const {
  std::string text;
  for (const TnxNewsgroup& entry : items_) {
    text += entry.Name;
    text += ' ';
    text += std::to_string(entry.Last);
    text += ' ';
    text += std::to_string(entry.First);
    text += ' ';
    // ReplyWord trims this blank away on reading, so the flag comes back as zero.
    text += entry.PostingFlag != '\0' ? entry.PostingFlag : ' ';
    text += "\r\n";
  }
  stream.SetPosition(0);
  stream.WriteString(text);
}

void TnxNewsGroupList::SaveToFile(const std::string& fileName, TTextForm form) const {
  TFileStream file(fileName, FileMode::Create, form);
  SaveToStream(file);
  file.Close();
}

}  // namespace nx
