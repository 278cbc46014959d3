#pragma once

// The charsets a post's texts are written in, chosen from the message.

#include <string>
#include <string_view>

#include "codec/HeaderWordWriter.h"
#include "message/nxmsg.h"

namespace nx {

// The bytes of a text part and how they are declared.
struct TTextPartForm {
  std::string label;     // the charset parameter
  std::string bytes;     // the body lines, each followed by CR LF, in that charset; empty in
                         // the AnsiCodePage form when they are written as they are
  bool quotedPrintable;  // else 7bit
};

// The text part of a message. Utf8 form: the body in CustomCharSet, or in
// UTF-8 when that is empty; EMessageError when the charset is unknown or
// cannot represent a character of the text; quoted-printable unless the
// bytes are 7-bit in lines shorter than 256. AnsiCodePage form: the lines as they
// are, labelled CustomCharSet, else by CharSet: csISO8859 names the charset
// of the ANSI code page (AnsiCharsetLabel), csUSASCII "us-ascii".
TTextPartForm TextPartForm(const TnxCustomMessage& message, bool hasLongLines);

// The label that describes bytes of the ANSI code page: "iso-8859-1" for
// windows-1252 bytes that ISO-8859-1 describes too (none in 0x80 .. 0x9F),
// else the code page's charset name ("windows-1252", "windows-1251").
std::string AnsiCharsetLabel(std::string_view bytes);

// The writer of encoded words for a header text of the message: UTF-8 in
// the Utf8 form; in the AnsiCodePage form the post's charset, CustomCharSet or the
// ANSI code page's (labelled as AnsiCharsetLabel labels text).
THeaderWordWriter HeaderWordWriterFor(const TnxCustomMessage& message, std::string_view text);

}  // namespace nx
