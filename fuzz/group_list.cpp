// A group list read from any bytes saves to a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "nntp/NewsGroupList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nx::TMemoryStream input;
  input.Assign(std::string(reinterpret_cast<const char*>(data), size));
  nx::TnxNewsGroupList list;
  list.LoadFromStream(input);
  nx::TMemoryStream saved;
  list.SaveToStream(saved);
  nx::TnxNewsGroupList reloaded;
  reloaded.LoadFromStream(saved);
  if (reloaded.Count() != list.Count()) std::abort();
  for (int i = 0; i < list.Count(); ++i) {
    const nx::TnxNewsgroup& a = list.Items(i);
    const nx::TnxNewsgroup& b = reloaded.Items(i);
    // Flags that are blanks or control bytes read back as none.
    const char flag = static_cast<unsigned char>(a.PostingFlag) <= 32 ? '\0' : a.PostingFlag;
    if (a.Name != b.Name || a.First != b.First || a.Last != b.Last || flag != b.PostingFlag) std::abort();
  }
  return 0;
}
