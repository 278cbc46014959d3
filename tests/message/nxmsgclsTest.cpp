#include "message/nxmsgcls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/HeapCounter.h"
#include "platform/Charset.h"
#include "../support/TestHelpers.h"
#include "../support/TempDir.h"

namespace nx {
namespace {

using test::MessageOf;

using Lines = std::vector<std::string>;

// Lines are raw header lines in article order, with continuation lines still separate. The label
// ends up in the generated test name, so it may hold only letters, digits and underscores and must
// be unique within its table.
struct HeaderCase {
  const char* label;
  Lines lines;
  const char* name;
  std::string expected;
};

// GoogleTest finds this overload by argument type and prints the label when a case fails, instead
// of dumping the bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.label; }

class GetHeaderValueTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(GetHeaderValueTest, FindsUnfoldsAndCuts) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(GetHeaderValue(c.lines, c.name), c.expected);
}

// The name matches in any case, with or without its own colon, but the line must have the colon
// directly after it. Folding joins lines with one blank: "Subject: a", "\tb", " c" gives "a b c",
// and it stops at the next field. Encoded words are decoded, so "QUJD" becomes "ABC". A Subject of
// 300 characters is cut to 255, while References is neither cut nor decoded.
INSTANTIATE_TEST_SUITE_P(
    Lookup, GetHeaderValueTest,
    ::testing::Values(
        HeaderCase{"upper_case_line", {"SUBJECT: x"}, "Subject", "x"},
        HeaderCase{"lower_case_no_blank", {"subject:x"}, "Subject", "x"},
        HeaderCase{"name_with_colon", {"From: a", "Subject: x"}, "Subject:", "x"},
        HeaderCase{"blank_before_colon", {"Subject : x"}, "Subject", ""},
        HeaderCase{"longer_field_name", {"X-Subject: x"}, "Subject", ""},
        HeaderCase{"value_trimmed", {"Subject: \t x y \t"}, "Subject", "x y"},
        HeaderCase{"folded_tab_and_blank", {"Subject: a", "\tb", " c", "From: z"}, "Subject",
                   "a b c"},
        HeaderCase{"folding_ends_at_field", {"Subject: a", "From: b", " c"}, "Subject", "a"},
        HeaderCase{"first_of_two", {"Subject: one", "Subject: two"}, "Subject", "one"},
        HeaderCase{"empty_list", {}, "Subject", ""},
        HeaderCase{"absent_field", {"From: a"}, "Subject", ""},
        HeaderCase{"empty_name", {": a"}, "", ""},
        HeaderCase{"value_after_first_colon", {"Subject: Re: x"}, "Subject", "Re: x"},
        HeaderCase{"b_encoded_word", {"Subject: =?iso-8859-1?B?QUJD?="}, "Subject", "ABC"},
        HeaderCase{"q_encoded_word", {"Subject: =?iso-8859-1?Q?Caf=E9_au_lait?="}, "Subject",
                   "Caf\xE9 au lait"},
        HeaderCase{"long_subject_cut", {"Subject: " + std::string(300, 's')}, "Subject",
                   std::string(255, 's')},
        HeaderCase{"long_references_whole", {"References: " + std::string(400, 'r')},
                   "references", std::string(400, 'r')},
        HeaderCase{"references_not_decoded", {"References: <=?x?B?QUJD?=>"}, "REFERENCES:",
                   "<=?x?B?QUJD?=>"}),
    [](const auto& info) { return std::string(info.param.label); });

// Decoding comes before the cut: a long encoded subject keeps its last words.
TEST(GetHeaderValue, DecodesThenCuts) {
  // 57 Japanese characters in words of 8 (the last of 1), folded over lines.
  const std::string word = "=?utf-8?B?5pel5pys6Kqe5pel5pys6Kqe5pel5pys?=";  // 8 characters, 24 bytes
  Lines lines{"Subject: " + word};
  for (int i = 1; i < 7; ++i) lines.push_back(" " + word);
  lines.push_back(" =?utf-8?B?6Kqe?=");
  // The raw value is longer than 255 characters; its decoded text is not.
  const std::string bytes = GetHeaderValue(lines, "Subject");
  EXPECT_EQ(bytes.size(), 57u * 3);
  EXPECT_TRUE(bytes.ends_with("\xE6\x9C\xAC\xE8\xAA\x9E"));
  EXPECT_EQ(GetHeaderValue(lines, "Subject", TTextForm::Utf8), bytes);
  // 300 characters: 255 of them, never cut inside one.
  Lines longer{"Subject: " + std::string(100, 'a')};
  for (int i = 0; i < 25; ++i) longer.push_back(" " + word);
  const std::string cut = GetHeaderValue(longer, "Subject", TTextForm::Utf8);
  EXPECT_TRUE(cut.starts_with(std::string(100, 'a') + " \xE6\x97\xA5"));
  EXPECT_TRUE(platform::IsValidUtf8(cut));
  std::size_t characters = 0;
  for (const char ch : cut) characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  EXPECT_EQ(characters, 255u);
  EXPECT_EQ(GetHeaderValue(longer, "Subject").size(), 255u);  // the default cuts bytes, as before
}

TEST(GetHeaderValue, Utf8FormDecodesFromCharsetsAndRawBytes) {
  const Lines lines{"Subject: =?koi8-r?B?8NLJ18XU?= caf\xC3\xA9", "From: =?iso-8859-1?Q?J=F6rg?= <j@x>",
                    "Organization: Caf\xE9"};
  EXPECT_EQ(GetHeaderValue(lines, "Subject", TTextForm::Utf8), "\u041f\u0440\u0438\u0432\u0435\u0442 caf\u00e9");
  EXPECT_EQ(GetHeaderValue(lines, "Organization", TTextForm::Utf8), "Caf\u00e9");
  TnxMailAddress sender;
  ParseAddress(GetHeaderValue(lines, "From", TTextForm::Utf8), sender, TTextForm::Utf8);
  EXPECT_EQ(sender.Name(), "J\u00f6rg");
  EXPECT_EQ(GetHeaderValue(lines, "Organization"), "Caf\xE9");  // the default keeps the bytes
}

// Expected is the complete list after the removal, so a case also proves that the other lines keep
// their order.
struct RemoveCase {
  const char* label;
  Lines lines;
  const char* name;
  Lines expected;
};

void PrintTo(const RemoveCase& c, std::ostream* out) { *out << c.label; }

class RemoveHeaderTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveHeaderTest, DropsFirstFieldWithItsContinuations) {
  const RemoveCase& c = GetParam();
  // RemoveHeader edits the list in place and the parameter is const, so each case works on its own
  // copy.
  Lines lines = c.lines;
  RemoveHeader(lines, c.name);
  EXPECT_EQ(lines, c.expected);
}

// A field leaves together with its continuation lines, and only its first occurrence goes: of "To:
// a", " a2", "From: x", "To: b", " b2" the last three lines stay. A missing field or an empty list
// is no error and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Removal, RemoveHeaderTest,
    ::testing::Values(
        RemoveCase{"single_line", {"From: a", "To: b", "Subject: c"}, "To", {"From: a", "Subject: c"}},
        RemoveCase{"with_continuations",
                   {"To: b", " c", "\td", "Subject: e"},
                   "to:",
                   {"Subject: e"}},
        RemoveCase{"only_first_of_two",
                   {"To: a", " a2", "From: x", "To: b", " b2"},
                   "TO",
                   {"From: x", "To: b", " b2"}},
        RemoveCase{"absent", {"From: a"}, "To", {"From: a"}},
        RemoveCase{"empty_list", {}, "To", {}},
        RemoveCase{"longer_name_kept", {"X-To: a", "Reply-To: b"}, "To", {"X-To: a", "Reply-To: b"}},
        RemoveCase{"last_line", {"From: a", "To: b"}, "To", {"From: a"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TnxHeaders, IsAnOrderedListKeepingDuplicates) {
  TnxHeaders headers{"Subject: a", " b", "Subject: c"};
  EXPECT_EQ(headers.size(), 3u);
  EXPECT_EQ(GetHeaderValue(headers, "Subject"), "a b");
  // Removing the first Subject also takes " b" away, which makes the second Subject the one that
  // the next lookup finds.
  RemoveHeader(headers, "Subject");
  EXPECT_EQ(GetHeaderValue(headers, "Subject"), "c");
}

struct AddressCase {
  const char* label;
  std::string text;
  std::string address;
  std::string name;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.label; }

class ParseAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ParseAddressTest, SplitsNameAndAddress) {
  const AddressCase& c = GetParam();
  TnxMailAddress parsed;
  // The old values are there to be overwritten. Without them, a case that expects an empty name or
  // address would pass even if ParseAddress left that field untouched.
  parsed.SetName("old name");
  parsed.SetAddress("old@address");
  ParseAddress(c.text, parsed);
  EXPECT_EQ(parsed.Address(), c.address);
  EXPECT_EQ(parsed.Name(), c.name);

  // SplitAddress must agree with ParseAddress on every row, and the "?" again shows that both
  // outputs are written even when the result is empty.
  std::string address = "?";
  std::string name = "?";
  SplitAddress(c.text, address, name);
  EXPECT_EQ(address, c.address);
  EXPECT_EQ(name, c.name);
}

// Text without a proper "<...>" pair becomes the name as a whole and leaves the address empty, as
// "Jo <x" shows, but text with no bracket or parenthesis at all is the address and keeps its outer
// blanks. Quotes inside the brackets are dropped while the blanks within them stay, so "<\" x \">"
// gives " x ". Both results are cut to 255 characters.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseAddressTest,
    ::testing::Values(
        AddressCase{"angle_brackets", "Jo Do <x>", "x", "Jo Do"},
        AddressCase{"quoted_name", "\"Jo Do\" <x>", "x", "Jo Do"},
        AddressCase{"name_after_address", "<x> Jo Do", "x", "Jo Do"},
        AddressCase{"quoted_address", "Jo <\" x \">", " x ", "Jo"},
        AddressCase{"parenthesised_name", "x (Jo Do)", "x", "Jo Do"},
        AddressCase{"parenthesis_last", "x (", "x", ""},
        AddressCase{"bare_address", "x", "x", ""},
        AddressCase{"bare_address_untrimmed", "  x@y  ", "  x@y  ", ""},
        AddressCase{"no_closing_bracket", "Jo <x", "", "Jo <x"},
        AddressCase{"closing_before_opening", "Jo >x<", "", "Jo >x<"},
        AddressCase{"empty", "", "", ""},
        AddressCase{"long_name_cut", std::string(300, 'n') + " <x>", "x", std::string(255, 'n')},
        AddressCase{"long_address_cut", std::string(300, 'a'), std::string(255, 'a'), ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ParseAddress, Utf8FormKeepsWholeCharacters) {
  const struct {
    std::string text;
    std::string address;
    std::string name;
  } cases[] = {
      {"x (J\u00f6rg)", "x", "J\u00f6rg"},
      // No closing parenthesis: the last character goes whole, never a part of one.
      {"x (J\u00f6rg \u00e9", "x", "J\u00f6rg"},
      {"x (\u65e5\u672c", "x", "\u65e5"},
      {"\u00e9 <x>", "x", "\u00e9"},
  };
  for (const auto& c : cases) {
    TnxMailAddress parsed;
    ParseAddress(c.text, parsed, TTextForm::Utf8);
    EXPECT_EQ(parsed.Address(), c.address) << c.text;
    EXPECT_EQ(parsed.Name(), c.name) << c.text;
  }
  std::string longName;
  for (int i = 0; i < 300; ++i) longName += "\u00e9";
  TnxMailAddress parsed;
  ParseAddress(longName + " <x>", parsed, TTextForm::Utf8);
  EXPECT_EQ(parsed.Name(), longName.substr(0, 510));
}

TEST(TnxMailAddress, StartsEmptyCutsAndClears) {
  TnxMailAddress address;
  EXPECT_EQ(address.Name(), "");
  EXPECT_EQ(address.Address(), "");
  // One character over the limit and exactly at the limit: 256 is cut to 255, and 255 passes
  // unchanged.
  address.SetName(std::string(256, 'n'));
  address.SetAddress(std::string(255, 'a'));
  EXPECT_EQ(address.Name().size(), 255u);
  EXPECT_EQ(address.Address().size(), 255u);
  address.Clear();
  EXPECT_EQ(address.Name(), "");
  EXPECT_EQ(address.Address(), "");
}

// The position in the table matters, because an attachment's encoding is a number: the cases below
// expect 2 for text, 1 for images and 0 for a mail file.
TEST(TransferEncodingNames, AreTheAttachmentPartTexts) {
  EXPECT_EQ(TransferEncodingNames[0], "7 bit");
  EXPECT_EQ(TransferEncodingNames[1], "base64");
  EXPECT_EQ(TransferEncodingNames[2], "quoted-printable");
}

struct FileNameCase {
  const char* label;
  std::string name;
  std::string contentType;
  int encoding;
};

void PrintTo(const FileNameCase& c, std::ostream* out) { *out << c.label; }

class SetFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(SetFileNameTest, DerivesTypeAndEncodingFromExtension) {
  const FileNameCase& c = GetParam();
  TnxAttItem item;
  // The one call fills three properties; type and encoding are never set directly here.
  item.SetFileName(c.name);
  EXPECT_EQ(item.FileName(), c.name);
  EXPECT_EQ(item.ContentType(), c.contentType);
  EXPECT_EQ(item.Encoding(), c.encoding);
}

// An extension without a known type, or no extension at all, falls back to
// application/octet-stream with encoding 1. Names with a drive and backslashes work as well as
// those with slashes.
INSTANTIATE_TEST_SUITE_P(
    Extensions, SetFileNameTest,
    ::testing::Values(FileNameCase{"plain_text", "notes.txt", "text/plain", 2},
                      FileNameCase{"html", "C:\\web\\page.html", "text/html", 2},
                      FileNameCase{"rfc822", "mail.eml", "message/rfc822", 0},
                      FileNameCase{"image", "/tmp/a.gif", "image/gif", 1},
                      FileNameCase{"unknown", "data.zzqq", "application/octet-stream", 1},
                      FileNameCase{"no_extension", "README", "application/octet-stream", 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TnxAttItem, StartsEmptyAndKeepsSettingsForAnEmptyName) {
  TnxAttItem item;
  EXPECT_EQ(item.Data().Size(), 0);
  EXPECT_EQ(item.FileName(), "");
  EXPECT_EQ(item.ContentType(), "");
  EXPECT_EQ(item.Encoding(), 0);

  item.SetFileName("a.gif");
  item.SetContentType("application/x-kept");
  item.SetEncoding(2);
  // An empty name replaces "a.gif" but derives nothing, so the type and encoding set by hand
  // survive.
  item.SetFileName("");
  EXPECT_EQ(item.FileName(), "");
  EXPECT_EQ(item.ContentType(), "application/x-kept");
  EXPECT_EQ(item.Encoding(), 2);
}

TEST(TnxAttItem, CutsLongTextsAndRefusesUnknownEncodings) {
  TnxAttItem item;
  item.SetFileName(std::string(300, 'f') + ".txt");
  EXPECT_EQ(item.FileName(), std::string(255, 'f'));
  EXPECT_EQ(item.ContentType(), "text/plain");  // from the whole name, before the cut
  item.SetContentType(std::string(256, 't'));
  EXPECT_EQ(item.ContentType().size(), 255u);
  for (int bad : {-1, 3}) {
    EXPECT_THROW(item.SetEncoding(bad), EListError) << bad;
    // A refused number leaves the encoding as it was; the 2 comes from the ".txt" name set above.
    EXPECT_EQ(item.Encoding(), 2);
  }
}

class TnxAttListTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes unchanged. The stream is a temporary that closes at the end of its
  // statement, so the file is complete on disk before the path is returned.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  test::TempDir temp_;
  // Refers into temp_, so it must stay declared after it: members are initialised in declaration
  // order.
  const std::filesystem::path& dir_ = temp_.Path();
};

TEST_F(TnxAttListTest, AddFileReadsTheWholeFile) {
  TnxAttList list;
  // The length is passed explicitly because the literal holds a zero byte; without it the string
  // would end after "GIF89a" and the test would miss a reader that stops there.
  const std::string bytes("GIF89a\0\r\n\xFF", 10);
  const std::string gif = WriteFile("a.gif", bytes);
  const std::string empty = WriteFile("empty.txt", "");
  list.AddFile(gif);
  list.AddFile(empty);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).FileName(), gif);
  EXPECT_EQ(list.Items(0).ContentType(), "image/gif");
  EXPECT_EQ(list.Items(0).Encoding(), 1);
  EXPECT_EQ(list.Items(0).Data().View(), bytes);
  EXPECT_EQ(list.Items(1).Data().Size(), 0);
  EXPECT_EQ(list.Items(1).Encoding(), 2);
}

// A file whose bytes cannot be had, whether it does not open or does not
// read, raises the file error "Cannot open file" with the path and the reason,
// and leaves the list as it was.
TEST_F(TnxAttListTest, AddFileOfAFileThatCannotBeReadAppendsNothing) {
  struct Case {
    std::string path;
    std::string reason;
  };
  std::filesystem::create_directories(dir_ / "folder.bin");
  const std::vector<Case> cases = {
      {(dir_ / "missing.bin").string(), "No such file or directory"},
      {(dir_ / "folder.bin").string(), "Is a directory"},
      // Opens, but reading its first bytes fails.
      {"/proc/self/mem", "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TnxAttList list;
    // Gives the list one good item first, so that the checks after the error can tell an untouched
    // list from an emptied one.
    list.AddFile(WriteFile("kept.txt", "kept"));
    try {
      list.AddFile(c.path);
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), "Cannot open file \"" + c.path + "\". " + c.reason);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not the file error: " << e.what();
    }
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).Data().View(), "kept");
  }
}

// The rooms of cleared attachments serve the next message's attachments of
// about their size, so that fetching one binary after another does not take
// fresh memory for each; what the list keeps is bounded.
TEST_F(TnxAttListTest, ClearKeepsLargeRoomsForAttachmentsOfAboutTheirSize) {
  TnxAttList list;
  // Returns the address of the item's buffer, taken before the item moves into the list. Moving
  // the pointer does not move the item, so the address identifies the room later; it is only
  // compared, never read through.
  const auto add = [&list](std::size_t size) {
    auto item = std::make_unique<TnxAttItem>();
    item->Data().Assign(std::string(size, 'x'));
    const char* room = item->Data().Memory();
    list.Add(std::move(item));
    return room;
  };
  const char* large = add(100000);
  add(100);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_NE(list.TakeRoom(1000).data(), large) << "far too large a room for a small attachment";
  // Held in a variable until the end of the test, so the allocator cannot hand the same address
  // out again and the comparison below stays meaningful.
  const std::string room = list.TakeRoom(99000);
  EXPECT_EQ(room.data(), large);
  EXPECT_TRUE(room.empty());
  EXPECT_GE(room.capacity(), 99000u);
  EXPECT_NE(list.TakeRoom(99000).data(), large) << "a room is taken once";

  // The 40 attachments ask for 4,000,000 bytes together. After Clear the lower bound shows that
  // rooms really are kept, and the upper one that they stop near MostKeptRoom, with 4096 bytes of
  // slack for other memory.
  const std::size_t before = test::HeapInUse();
  for (int i = 0; i < 40; ++i) add(100000);
  list.Clear();
  const std::size_t held = test::HeapInUse() - before;
  EXPECT_GE(held, MostKeptRoom / 2);
  EXPECT_LE(held, MostKeptRoom + 4096);
}

TEST_F(TnxAttListTest, HoldsNoMoreItemsThanA16BitCountAndCountsTheRest) {
  TnxAttList list;
  for (int i = 0; i < TnxAttList::MostItems + 5; ++i) {
    auto item = std::make_unique<TnxAttItem>();
    item->SetFileName("f" + std::to_string(i));
    list.Add(std::move(item));
  }
  EXPECT_EQ(TnxAttList::MostItems, 32767);
  EXPECT_EQ(list.Count(), TnxAttList::MostItems);
  EXPECT_EQ(list.LeftOut(), 5);
  EXPECT_EQ(list.Items(TnxAttList::MostItems - 1).FileName(), "f32766");
  const std::string file = WriteFile("one.txt", "x");
  EXPECT_EQ(MessageOf<EListError>([&] { list.AddFile(file); }),
            "Too many attachments: the first 32767 kept, " + file + " left out");
  EXPECT_EQ(list.Count(), TnxAttList::MostItems);
  list.Clear();
  EXPECT_EQ(list.LeftOut(), 0);
  list.AddFile(file);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(TnxAttListTest, ItemsOutsideTheListRaiseTheIndexError) {
  TnxAttList list;
  auto item = std::make_unique<TnxAttItem>();
  item->SetFileName("x.zip");
  list.Add(std::move(item));
  list.Add(std::make_unique<TnxAttItem>());
  EXPECT_EQ(list.Items(0).FileName(), "x.zip");
  // With two items, 0 and 1 are valid and 2 is the first index past the end; the message repeats
  // the index asked for.
  for (int bad : {-1, 2, 100}) {
    EXPECT_EQ(MessageOf<EListError>([&] { list.Items(bad); }), "List index out of bounds (" + std::to_string(bad) + ")");
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.Items(0), EListError);
}

}  // namespace
}  // namespace nx
