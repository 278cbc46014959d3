#pragma once

#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/Stream.h"
#include "core/LineStream.h"

namespace nx {

// File plumbing of the file converters of TExpert. Paths are text of the
// Expert's form (platform/FileName.h).

// Opens path for reading; failure raises EFOpenError "Cannot open file <path>".
TFileStream OpenInputFile(const std::string& path, platform::TTextForm form);
// Creates or truncates path; failure raises EFCreateError "Cannot create file <path>".
// The file being read (inputPath) is never created again: that would empty it.
TFileStream CreateOutputFile(const std::string& path, const std::string& inputPath, platform::TTextForm form);
// Fills lines with the whole file at path and rewinds it for reading line by line.
void LoadLines(TLineStream& lines, const std::string& path, platform::TTextForm form);
// Writes line followed by CR LF.
void WriteTextLine(TStream& stream, std::string_view line);

// Reads up to size bytes; fewer only at the end of the input.
std::size_t ReadFully(TStream& input, char* buffer, std::size_t size);

// Appends the encoding of one chunk of bytes to a line.
using LineEncoder = void (*)(std::string_view data, std::string& line);
// Cuts input, from its position to its end, into chunks of chunkBytes (the last
// one shorter, none empty) and writes each chunk's encoding as one text line.
void WriteEncodedLines(TStream& input, TStream& output, std::size_t chunkBytes, LineEncoder encode);

// The name part of a path: the text after its last "/", "\" or ":".
std::string FileNameOf(std::string_view path);
// The name under which a decoded file is written, from the name its data carry:
// only the last path component, and "unknown.1" when that is empty, "." or "..",
// so the file always lands inside the output directory.
std::string DecodedFileName(std::string_view name);
// The same for the text after "begin mmm " of a uuencode begin line.
std::string BeginLineOutputName(std::string_view beginLine);

// The text of a numbered input/output error ("File not found", "I/O error 1117").
std::string InOutErrorText(int code);
// The input/output error text for a failed file operation: an open or create by
// the system's error number, a short read as 100 and a short write as 101.
std::string FileErrorText(const EStreamError& error);

}  // namespace nx
