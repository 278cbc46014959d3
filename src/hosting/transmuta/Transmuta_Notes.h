#pragma once

#include "hosting/MemberNotes.h"

// What the member reference (written by idlgen) says of each IExpert member.
namespace nx::hosting::Transmuta_TLB {

using enum TFailureGroup;

inline constexpr TMemberNote IExpertNotes[] = {
    {"InputFileName", Escaping, "File the file members read."},
    {"OutputFileName", Escaping, "File the file members write, inside OutputPath."},
    {"OutputPath", Escaping, "Folder of the output file; a backslash is added unless it is empty or ends with one."},
    {"HTMLEncode", ErrorText, "Replaces characters by HTML entities."},
    {"HTMLDecode", ErrorText, "Replaces HTML entities by their characters."},
    {"URLEncode", ErrorText, "Escapes a text for a URL (%XX, + for a blank)."},
    {"URLDecode", ErrorText, "Undoes URL escapes."},
    {"Base64EncodeStr", ErrorText, "Base64 of a text."},
    {"Base64DecodeStr", ErrorText, "A text from Base64; characters outside the alphabet are skipped."},
    {"Base64EncodeFile", ErrorText, "Writes InputFileName as Base64 to the output file."},
    {"Base64DecodeFile", ErrorText, "Decodes a Base64 file to the output file."},
    {"UUEncodeStr", ErrorText, "One uuencoded line of up to 45 bytes."},
    {"UUDecodeStr", ErrorText, "The bytes of one uuencoded line."},
    {"UUEncodeFile", ErrorText, "Writes InputFileName uuencoded (begin and end lines) to the output file."},
    {"UUDecodeFile", Quiet, "Decodes the first uuencoded block of InputFileName; the output file name comes from its begin line when empty."},
    {"GetMIMEType", Escaping, "The content type of a file name's extension."},
    {"GetMIMEExt", Escaping, "The extension of a content type."},
    {"GetMIMEDesc", Escaping, "The description of a content type."},
    {"Error", Escaping, "Message of the most recent failure of a converting member."},
    {"Version", Escaping, "Always \"1.5\"."},
    {"YEncodeFile", ErrorText, "Writes InputFileName as one yEnc block (lines of 128) to the output file."},
    {"YDecodeFile", ErrorText, "Decodes the first yEnc block of InputFileName; false when it is cut short or fails its size or CRC32 check."},
    {"UnicodeText", Escaping, "Strings are Unicode text (default false: one character per byte through the ANSI code page); the codecs then work on their UTF-8 bytes and HTMLEncode writes numeric references for characters without a name."},
};

inline constexpr TServerNotes Notes{IExpertNotes, 23};

}  // namespace nx::hosting::Transmuta_TLB
