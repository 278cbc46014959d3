#pragma once

#include <string>
#include <string_view>

namespace nx {

// Value 0 is the grave accent; values 1..63 are the characters "!" to "_" (code 32 + value).
inline constexpr std::string_view UUAlphabet =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

// Most data bytes one uuencoded line carries.
inline constexpr std::size_t UULineBytes = 45;

// The value 0..63 of a character of the alphabet; a space also gives 0.
// Any other character raises EInOutError("Invalid Character").
int UUCharValue(char ch);

// True when line opens a uuencoded file: "begin" in any case, a mode that reads as an integer,
// at least 9 characters in all. Never raises.
bool IsUUBeginLine(std::string_view line);

// The file name of a begin line: everything after "begin mmm ", or the text between double quotes
// when it starts with one (empty without the closing quote).
std::string UUBeginFileName(std::string_view line);

// One line: the length character, then 60 data characters for 45 bytes or floor(4n/3) + 1
// otherwise. More than 45 bytes raise Exception("Too many bytes for a uuencoded line").
std::string EncodeUULine(std::string_view data);
// Same, appended to out.
void EncodeUULine(std::string_view data, std::string& out);
// Same, written at out, which holds 61 characters; returns the count of characters.
std::size_t EncodeUULine(std::string_view data, char* out);

// The data bytes of one line; EInOutError("Invalid Character") for a character outside the
// alphabet. An empty line, or a length character above 45, gives no bytes.
std::string DecodeUULine(std::string_view line);
// Same, appended to out; on failure out is left as it was.
void DecodeUULine(std::string_view line, std::string& out);
// Same, written at out, which holds 45 bytes; returns the count of bytes.
std::size_t DecodeUULine(std::string_view line, char* out);

}  // namespace nx
