// The system's converter on Windows: the code page functions.
#include <algorithm>
#include <array>
#include <optional>

#include "platform/Charset.h"
#include "platform/CharsetEntry.h"
#include "platform/Utf8Sequence.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;

// The code page that converts an entry. Wine lacks GB18030 (54936); GBK
// (936) is its one- and two-byte part, which is most text.
UINT CodePageOf(const TCharsetEntry& entry) {
  CPINFO info{};
  if (entry.codePage == 54936 && !::GetCPInfo(54936, &info)) return 936;
  return static_cast<UINT>(entry.codePage);
}

// The bytes each lead byte takes as one character, by the code page's own
// lead-byte ranges; empty for a code page the system lacks.
std::optional<std::array<unsigned char, 256>> CharacterLengths(UINT codePage) {
  CPINFO info{};
  if (!::GetCPInfo(codePage, &info)) return std::nullopt;
  std::array<unsigned char, 256> lengths;
  for (int byte = 0; byte < 256; ++byte)
    lengths[byte] = info.MaxCharSize > 1 && ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) ? 2 : 1;
  if (codePage == 20932) lengths[0x8F] = 3;  // EUC-JP's JIS X 0212 characters take three bytes
  return lengths;
}

bool ToWide(UINT codePage, std::string_view bytes, std::wstring& wide) {
  if (bytes.empty()) return true;
  const int length = static_cast<int>(bytes.size());
  const int count = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (count <= 0) return false;
  const std::size_t start = wide.size();
  wide.resize(start + static_cast<std::size_t>(count));
  ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data() + start, count);
  return true;
}

std::u16string_view AsUtf16(const std::wstring& wide) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

// Bytes with at least one invalid sequence, character by character.
void DecodeEach(UINT codePage, const std::array<unsigned char, 256>& lengths, std::string_view bytes,
                std::string& out) {
  std::wstring wide;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = lengths[static_cast<unsigned char>(bytes[at])];
    wide.clear();
    if (at + length <= bytes.size() && ToWide(codePage, bytes.substr(at, length), wide)) {
      out += Utf16ToUtf8(AsUtf16(wide));
      at += length;
    } else {
      utf8::Append(utf8::Replacement, out);
      at += 1;
    }
  }
}

// The exact bytes of UTF-16 text, or nothing when the code page has no
// exact form for some character (no substitute, no best fit).
std::optional<std::string> FromWide(UINT codePage, std::u16string_view text) {
  if (text.empty()) return std::string();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int count = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr,
                                          &usedDefault);
  if (count <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(count), '\0');
  ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), count, nullptr, &usedDefault);
  // Exact means it reads back the same.
  std::wstring back;
  if (usedDefault || !ToWide(codePage, bytes, back) || AsUtf16(back) != text) return std::nullopt;
  return bytes;
}

}  // namespace

void SystemDecode(const TCharsetEntry& entry, std::string_view bytes, std::string& out) {
  const UINT codePage = CodePageOf(entry);
  const auto lengths = CharacterLengths(codePage);
  if (!lengths) {
    // Without a converter, ASCII is all that can be read.
    for (const char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
      else utf8::Append(utf8::Replacement, out);
    }
    return;
  }
  std::wstring wide;
  // In chunks that end between characters, so that one invalid byte sends
  // only its own chunk the slow way.
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at;
    while (end < bytes.size() && end - at < ChunkSize) end += (*lengths)[static_cast<unsigned char>(bytes[end])];
    end = std::min(end, bytes.size());
    const std::string_view chunk = bytes.substr(at, end - at);
    wide.clear();
    if (ToWide(codePage, chunk, wide)) out += Utf16ToUtf8(AsUtf16(wide));
    else DecodeEach(codePage, *lengths, chunk, out);
    at = end;
  }
}

bool SystemEncode(const TCharsetEntry& entry, std::string_view text, std::string& out, char32_t& unrepresentable) {
  const UINT codePage = CodePageOf(entry);
  const bool available = CharacterLengths(codePage).has_value();
  const std::u16string wide = Utf8ToUtf16(text);
  if (available) {
    if (const auto bytes = FromWide(codePage, wide)) {
      out += *bytes;
      return true;
    }
  }
  // Find the character that has no exact form; without a converter, that
  // is the first outside ASCII.
  for (std::size_t at = 0; at < text.size();) {
    const utf8::TSequence sequence = utf8::Next(text, at);
    const auto bytes = available ? FromWide(codePage, Utf8ToUtf16(text.substr(at, sequence.length)))
                                 : std::optional<std::string>();
    if (bytes) {
      out += *bytes;
    } else if (sequence.character < 0x80) {
      out.push_back(static_cast<char>(sequence.character));
    } else {
      unrepresentable = sequence.character;
      return false;
    }
    at += sequence.length;
  }
  return true;
}

}  // namespace nx::platform
