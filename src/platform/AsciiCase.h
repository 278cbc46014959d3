#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Letter case of the 26 ASCII letters, the same in every locale and code page:
// protocol words, header names, extensions, registry keys and member names all
// compare this way. Other bytes are never folded. It sits in platform/ because
// every folder, platform/ included, folds case this one way.
namespace nx::ascii {

constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool SameLetter(char a, char b) { return ToLower(a) == ToLower(b); }

inline std::string ToLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLower(c);
  return lower;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameLetter);
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The 0-based position of the first needle in text; npos when there is none
// (an empty needle is found at 0).
inline std::size_t FindNoCase(std::string_view text, std::string_view needle) {
  const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), SameLetter);
  if (found == text.end() && !needle.empty()) return std::string_view::npos;
  return static_cast<std::size_t>(found - text.begin());
}

}  // namespace nx::ascii
