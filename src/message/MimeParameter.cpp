#include "message/MimeParameter.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <optional>

#include "core/nxutils.h"
#include "platform/AsciiCase.h"
#include "platform/Charset.h"

namespace nx {
namespace {

struct TSegment {
  std::string text;
  bool extended;  // written with "*": charset/language (first segment) and percent escapes
};

// The parameters after the first ";" of value, split at ";" outside quotes: name (lower case) and
// value (trimmed, then its quotes and their backslash escapes undone).
std::vector<std::pair<std::string, std::string>> Parameters(std::string_view value) {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::size_t i = value.find(';');
  while (i != std::string_view::npos && i < value.size()) {
    const std::size_t start = ++i;
    bool quoted = false;
    for (; i < value.size() && (quoted || value[i] != ';'); ++i) {
      if (value[i] == '"') quoted = !quoted;
      if (value[i] == '\\' && quoted) ++i;
    }
    const std::string_view piece = value.substr(start, std::min(i, value.size()) - start);
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string raw = Trim(piece.substr(equals + 1));
    std::string text;
    if (!raw.empty() && raw.front() == '"') {
      // Up to the closing quote, or the end when there is none.
      for (std::size_t at = 1; at < raw.size() && raw[at] != '"'; ++at) {
        if (raw[at] == '\\' && at + 1 < raw.size()) ++at;
        text += raw[at];
      }
    } else {
      text = raw;
    }
    parameters.emplace_back(ascii::ToLower(Trim(piece.substr(0, equals))), std::move(text));
  }
  return parameters;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  const char upper = ascii::ToUpper(ch);
  return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low >= 0) {
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

// The segment number of an RFC 2231 parameter called name ("name*" is
// segment 0, extended; "name*N" and "name*N*" are segment N).
std::optional<std::pair<int, bool>> SegmentOf(std::string_view attribute, std::string_view name) {
  if (!attribute.starts_with(name) || attribute.size() <= name.size() || attribute[name.size()] != '*') {
    return std::nullopt;
  }
  std::string_view rest = attribute.substr(name.size() + 1);
  if (rest.empty()) return std::pair(0, true);
  const bool extended = rest.back() == '*';
  if (extended) rest.remove_suffix(1);
  if (rest.empty() || rest.size() > 4 || rest.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::pair(std::stoi(std::string(rest)), extended);
}

// Characters of a file name that an RFC 2231 value carries as they are.
bool IsAttributeChar(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(ch)) != std::string_view::npos;
}

}  // namespace

std::string FileNameParameter(std::string_view name, std::string_view value, TTextForm form) {
  const std::string key = ascii::ToLower(name);
  std::map<int, TSegment> segments;
  for (auto& [attribute, text] : Parameters(value)) {
    if (const auto segment = SegmentOf(attribute, key)) {
      segments.try_emplace(segment->first, TSegment{text, segment->second});
    }
  }
  if (segments.empty()) return ParamValue(name, value);

  std::string charset;
  std::string bytes;
  for (int n = 0; segments.contains(n); ++n) {
    std::string_view text = segments[n].text;
    if (!segments[n].extended) {
      bytes += text;
      continue;
    }
    if (n == 0) {
      const std::size_t first = text.find('\'');
      const std::size_t second = first == std::string_view::npos ? first : text.find('\'', first + 1);
      if (second != std::string_view::npos) {
        charset = text.substr(0, first);
        text.remove_prefix(second + 1);
      }
    }
    bytes += PercentDecoded(text);
  }
  if (form == TTextForm::AnsiCodePage) return bytes;
  const std::optional<platform::TCharset> declared = platform::TCharset::Find(charset);
  return declared ? declared->Decode(bytes) : platform::DecodeUndeclared(bytes);
}

std::vector<std::string> Rfc2231Parameter(std::string_view name, std::string_view value) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  constexpr std::size_t SegmentLength = 60;
  std::vector<std::string> segments{""};
  for (std::size_t at = 0; at < value.size();) {
    std::size_t length = 1;
    while (at + length < value.size() && (static_cast<unsigned char>(value[at + length]) & 0xC0) == 0x80) ++length;
    std::string escaped;
    for (const char ch : value.substr(at, length)) {
      const auto byte = static_cast<unsigned char>(ch);
      if (IsAttributeChar(byte)) {
        escaped += ch;
      } else {
        escaped += '%';
        escaped += Hex[byte >> 4];
        escaped += Hex[byte & 0x0F];
      }
    }
    if (segments.back().size() + escaped.size() > SegmentLength && !segments.back().empty()) segments.emplace_back();
    segments.back() += escaped;
    at += length;
  }
  std::vector<std::string> parameters;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string prefix = i == 0 ? "utf-8''" : "";
    const std::string attribute =
        segments.size() == 1 ? std::string(name) + "*" : std::string(name) + "*" + std::to_string(i) + "*";
    parameters.push_back(attribute + "=" + prefix + segments[i] + (i + 1 < segments.size() ? ";" : ""));
  }
  return parameters;
}

}  // namespace nx
