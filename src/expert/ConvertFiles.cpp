#include "expert/ConvertFiles.h"

#include <algorithm>
#include <cerrno>

#include "core/GenSuppt.h"
#include "platform/FileErrorCode.h"
#include "platform/FilePath.h"

namespace nx {

TFileStream OpenInputFile(const std::string& path, platform::TTextForm form) {
  // A directory opens as a stream here, though it is no file to read.
  if (platform::DirectoryExists(path, form)) throw EFOpenError("Cannot open file " + path);
  try {
    return TFileStream(path, FileMode::OpenRead, form);
  } catch (const EFOpenError& e) {
    throw EFOpenError("Cannot open file " + path, e.OsError());
  }
}

TFileStream CreateOutputFile(const std::string& path, const std::string& inputPath, platform::TTextForm form) {
  // Windows refuses to create a file that is open for reading as a sharing violation; so do we.
  if (platform::SameFile(path, inputPath, form)) throw EFCreateError("Cannot create file " + path, ETXTBSY);
  try {
    return TFileStream(path, FileMode::Create, form);
  } catch (const EFCreateError& e) {
    throw EFCreateError("Cannot create file " + path, e.OsError());
  }
}

void LoadLines(TLineStream& lines, const std::string& path, platform::TTextForm form) {
  TFileStream input = OpenInputFile(path, form);
  // Read straight into the stream's memory: one copy, no regrowth.
  lines.SetSize(input.Size());
  input.ReadBuffer(lines.Memory(), static_cast<std::size_t>(lines.Size()));
  lines.Reset();
}

void WriteTextLine(TStream& stream, std::string_view line) {
  stream.WriteString(line);
  stream.WriteString("\r\n");
}

std::size_t ReadFully(TStream& input, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const std::size_t got = input.Read(buffer + total, size - total);
    if (got == 0) break;
    total += got;
  }
  return total;
}

void WriteEncodedLines(TStream& input, TStream& output, std::size_t chunkBytes, LineEncoder encode) {
  // Many lines per read and per write keep the file calls few.
  constexpr std::size_t chunksPerBlock = 1024;
  std::string block(chunkBytes * chunksPerBlock, '\0');
  std::string lines;
  std::size_t got = 0;
  do {
    got = ReadFully(input, block.data(), block.size());
    lines.clear();
    for (std::size_t at = 0; at < got; at += chunkBytes) {
      encode(std::string_view(block).substr(at, std::min(chunkBytes, got - at)), lines);
      lines += "\r\n";
    }
    output.WriteString(lines);
  } while (got == block.size());
}

std::string FileNameOf(std::string_view path) { return NameOfPath(NameOfAnyPath(path)); }

std::string BeginLineOutputName(std::string_view beginLine) {
  constexpr std::size_t nameStart = 10;  // after "begin", a space, a three-digit mode and a space
  std::string_view rest = beginLine.size() > nameStart ? beginLine.substr(nameStart) : std::string_view();
  return DecodedFileName(rest);
}

std::string DecodedFileName(std::string_view name) {
  // A file name ends at a zero byte, as the file system reads it.
  std::string last = FileNameOf(name.substr(0, name.find('\0')));
  if (last.empty() || last == "." || last == "..") return "unknown.1";
  return last;
}

std::string InOutErrorText(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

std::string FileErrorText(const EStreamError& error) {
  if (dynamic_cast<const EReadError*>(&error) != nullptr) return InOutErrorText(100);
  if (dynamic_cast<const EWriteError*>(&error) != nullptr) return InOutErrorText(101);
  return InOutErrorText(platform::FileErrorCode(error.OsError()));
}

}  // namespace nx
