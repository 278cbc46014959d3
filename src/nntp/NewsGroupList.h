#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"
#include "core/TextForm.h"
#include "message/nxmsgcls.h"
#include "nntp/NewsGroup.h"

namespace nx {

// The server's group list, filled from a LIST answer or a group-list file and
// saved as one line per group: name, last, first and flag, separated by
// single blanks, ending in CR LF. A group without a flag is written with a
// blank in the flag's place, so the file reads back the same.
class TnxNewsGroupList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TnxNewsgroup& Items(int index) const;
  TnxNewsgroup& Items(int index);
  void Add(TnxNewsgroup entry);
  void Clear();

  // Empties the list and adds one entry per line of the whole stream.
  void LoadFromStream(TStream& stream);
  // The list is left untouched when the file cannot be opened.
  void LoadFromFile(const std::string& fileName, TTextForm form = TTextForm::AnsiCodePage);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName, TTextForm form = TTextForm::AnsiCodePage) const;

  // The entry for one line of a LIST answer or a group-list file.
  static TnxNewsgroup ParseLine(std::string_view line);

 private:
  void LoadFromText(std::string_view text);

  std::vector<TnxNewsgroup> items_;
};

}  // namespace nx
