#pragma once

#include <string>
#include <string_view>

namespace nx {

// RFC 2045 alphabet; a character's value is its position. The pad character is "=".
inline constexpr std::string_view Base64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value 0..63 of an alphabet character; "=" gives 63.
// Any other character raises EInOutError("Invalid Character").
int Base64CharValue(char ch);

// One chunk of bytes (57 in every full line) as one line of text, padded with "=", no line end.
std::string EncodeBase64Line(std::string_view data);
// Same, appended to out (lets callers reuse one buffer for many lines).
void EncodeBase64Line(std::string_view data, std::string& out);
// Same, written at out, which holds 4 * ceil(n / 3) characters; returns that count.
std::size_t EncodeBase64Line(std::string_view data, char* out);

// One line back to bytes. Every character must be in the alphabet or "=" (a "=" inside the line
// counts as six 1 bits); otherwise EInOutError("Invalid Character"). A length that is not a
// multiple of 4 keeps the byte made of the left-over bits ("QQ" gives 41 00). The trailing "="
// characters each drop one byte from the end.
std::string DecodeBase64Line(std::string_view line);
// Same, appended to out; on failure out is left as it was.
void DecodeBase64Line(std::string_view line, std::string& out);
// Same, written at out, which holds line.size() bytes; returns the count of bytes.
std::size_t DecodeBase64Line(std::string_view line, char* out);

// A whole string of any length, no line breaks; 4 * ceil(n / 3) characters.
std::string EncodeBase64Text(std::string_view s);
// Same, appended to out.
void EncodeBase64Text(std::string_view s, std::string& out);

// A whole string of any length. Characters outside the alphabet are skipped, "=" counts as pad only
// in the last two positions of the input, an incomplete last group is dropped. Never fails.
std::string DecodeBase64Text(std::string_view s);
// Same, appended to out.
void DecodeBase64Text(std::string_view s, std::string& out);

}  // namespace nx
