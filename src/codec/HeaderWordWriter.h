#pragma once

#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/TextForm.h"
#include "platform/Charset.h"

namespace nx {

// Writes header text outside ASCII as RFC 2047 encoded words: each word at
// most 75 characters and made of whole characters; Q unless it is more than
// half again as long as B. Text of the Utf8 form is written in the charset;
// text of the AnsiCodePage form is taken to be in the charset already.
class THeaderWordWriter {
 public:
  THeaderWordWriter(platform::TCharset charset, std::string label, TTextForm form)
      : charset_(charset), label_(std::move(label)), form_(form) {}

  // The encoded words of text, to be written with a blank between each two;
  // the first at most firstRoom characters long (when one character fits),
  // so that it ends its line within 76 characters.
  std::vector<std::string> Words(std::string_view text, std::size_t firstRoom = 75) const;

  // A whole header line, start ("Subject: ") followed by an unstructured
  // value: the words from the first to the last one holding a character
  // outside ASCII become encoded words, the others stay; the line is folded
  // (CR LF and a blank) before a word that would take it past 76 characters,
  // so that no line passes 998 bytes. Text all in ASCII is left as it is.
  std::string Unstructured(std::string_view start, std::string_view value) const;

  // A display name as the tokens of a phrase: the name as it is when it is
  // made of atoms (or quoted already), a quoted string when it holds a special
  // character such as "," or ".", encoded words when it holds a character
  // outside ASCII. None for an empty name.
  std::vector<std::string> PhraseTokens(std::string_view name, std::size_t firstRoom = 75) const;

  const std::string& Label() const { return label_; }

 private:
  platform::TCharset charset_;
  std::string label_;
  TTextForm form_;
};

// True when text holds a byte outside ASCII.
bool HasEightBitBytes(std::string_view text);

// Joins tokens with blanks after start, folding before a token that would
// take the line past 76 characters.
std::string FoldTokens(std::string_view start, const std::vector<std::string>& tokens);

}  // namespace nx
