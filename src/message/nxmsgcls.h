#pragma once

// The small value types a news article is built of: raw header lines, a
// name/address pair and in-memory attachments.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Exception.h"
#include "core/Stream.h"
#include "core/TextForm.h"

namespace nx {

// Longest subject, name, address, file name or content type a message keeps.
inline constexpr std::size_t MaxShortField = 255;

// Raised for an item index outside a list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Raw header lines as received or added, folding unresolved: a line starting
// with a blank or a tab continues the line before it.
class TnxHeaders : public std::vector<std::string> {
 public:
  using std::vector<std::string>::vector;
};

// Value of the first field called name (the trailing ":" optional, case
// ignored), continuation lines joined by single blanks, encoded words
// decoded into text of the form (DecodeHeaderText); "References" comes back
// whole, every other field cut to 255 characters after decoding. Empty when
// the field is absent. Every header text a script reads goes through here.
std::string GetHeaderValue(const std::vector<std::string>& lines, std::string_view name,
                           TTextForm form = TTextForm::AnsiCodePage);
// The same, never cut: for values read further, such as MIME parameters.
std::string GetWholeHeaderValue(const std::vector<std::string>& lines, std::string_view name,
                                TTextForm form = TTextForm::AnsiCodePage);

// A short field: at most 255 characters of the form.
std::string CutShortField(std::string_view text, TTextForm form = TTextForm::AnsiCodePage);

// Drops the first field called name together with its continuation lines.
void RemoveHeader(std::vector<std::string>& headers, std::string_view name);

// A display name with a mailbox address, each at most 255 characters.
class TnxMailAddress {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string_view name, TTextForm form = TTextForm::AnsiCodePage);
  const std::string& Address() const { return address_; }
  void SetAddress(std::string_view address, TTextForm form = TTextForm::AnsiCodePage);
  void Clear();

 private:
  std::string name_;
  std::string address_;
};

// Fills address from a header value such as the value of "From":
// "Name <addr>", "addr (Name)" or a bare address. Never fails.
void ParseAddress(std::string_view text, TnxMailAddress& address, TTextForm form = TTextForm::AnsiCodePage);

// ParseAddress on a temporary: the address and the name as two strings.
void SplitAddress(std::string_view text, std::string& address, std::string& name,
                  TTextForm form = TTextForm::AnsiCodePage);

// Names written after "Content-Transfer-Encoding: " in an attachment part,
// indexed by TnxAttItem::Encoding().
inline constexpr std::array<std::string_view, 3> TransferEncodingNames = {"7 bit", "base64",
                                                                          "quoted-printable"};

// One attachment, held wholly in memory.
class TnxAttItem {
 public:
  TMemoryStream& Data() { return data_; }
  const TMemoryStream& Data() const { return data_; }

  const std::string& FileName() const { return fileName_; }
  // Sets the name (cut to 255 characters; in the Utf8 form a name that is not
  // UTF-8 is read as undeclared text) and, for a non-empty name, the content
  // type and transfer encoding that its extension calls for.
  void SetFileName(std::string_view name, TTextForm form = TTextForm::AnsiCodePage);

  const std::string& ContentType() const { return contentType_; }
  void SetContentType(std::string_view type);

  // 0 "7 bit", 1 base64, 2 quoted-printable; anything else raises EListError.
  int Encoding() const { return encoding_; }
  void SetEncoding(int encoding);

 private:
  TMemoryStream data_;
  std::string fileName_;
  std::string contentType_;
  int encoding_ = 0;
};

// The ordered attachments of a message; owns its items.
class TnxAttList {
 public:
  // Scripts count attachments in 16 bits: the list holds no more than this.
  static constexpr int MostItems = 32767;

  int Count() const { return static_cast<int>(items_.size()); }
  // Items that Add dropped because the list was full, since the last Clear.
  int LeftOut() const { return leftOut_; }
  // The item at a 0-based index; EListError outside 0 .. Count()-1.
  TnxAttItem& Items(int index);
  const TnxAttItem& Items(int index) const;
  // Appends item; a full list drops it and counts it in LeftOut.
  void Add(std::unique_ptr<TnxAttItem> item);
  // Appends an item holding the whole file (its name text of the form);
  // file errors, and a full list, raise and nothing is appended.
  void AddFile(const std::string& path, TTextForm form = TTextForm::AnsiCodePage);
  // Empties the list. The rooms of the items' data stay, up to MostKeptRoom in
  // all, for the attachments of the next message decoded into the list, in
  // place of the rooms kept before.
  void Clear();
  // An empty string with room for at least size bytes and not much more (an
  // attachment keeps little more than its bytes): a kept room when one fits.
  std::string TakeRoom(std::size_t size);

 private:
  std::vector<std::unique_ptr<TnxAttItem>> items_;
  std::vector<std::string> spareRooms_;
  int leftOut_ = 0;
};

}  // namespace nx
