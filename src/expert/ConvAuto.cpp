#include "expert/ConvAuto.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "codec/Base64.h"
#include "core/Exception.h"
#include "codec/HTMLCodec.h"
#include "codec/HTMLUnicode.h"
#include "codec/MimeType.h"
#include "codec/URLCodec.h"
#include "codec/UUCode.h"
#include "core/nxutils.h"
#include "expert/ConvertFiles.h"
#include "expert/YEncFiles.h"
#include "platform/FilePath.h"
#include "core/LineStream.h"
#include "core/Recorded.h"
#include "platform/AnsiCodePage.h"
#include "platform/AsciiCase.h"

namespace nx {

namespace {

// Arguments of the one-line uuencode members are short strings.
constexpr std::size_t ShortStringLength = 255;
// Nineteen groups of three bytes, which encode to 76 characters, the MIME line limit. A multiple
// of three keeps padding out of every line but the last.
constexpr std::size_t Base64ChunkBytes = 57;

std::string_view ShortString(std::string_view text) { return text.substr(0, ShortStringLength); }

}  // namespace

// OutputFile joins path and name without a separator, so the delimiter has to be stored here.
void TExpert::SetOutputPath(const std::string& value) { outputPath_ = platform::AddPathDelimiter(value); }

std::string TExpert::HTMLEncode(const std::string& strIn) {
  return Recorded(error_, [&] { return unicodeText_ ? HTMLEncodeUnicode(strIn) : HTMLEncodeText(strIn); });
}

std::string TExpert::HTMLDecode(const std::string& strIn) {
  return Recorded(error_, [&] {
    if (unicodeText_) return HTMLDecodeUnicode(strIn);
    return HTMLDecodeText(strIn,
                          [](char32_t character) { return platform::TAnsiCodePage::Current().ByteOf(character); });
  });
}

std::string TExpert::URLEncode(const std::string& strIn) {
  return Recorded(error_, [&] { return URLEncodeText(strIn); });
}

std::string TExpert::URLDecode(const std::string& strIn) {
  return Recorded(error_, [&] { return URLDecodeText(strIn); });
}

std::string TExpert::Base64EncodeStr(const std::string& strIn) {
  return Recorded(error_, [&] { return EncodeBase64Text(strIn); });
}

std::string TExpert::Base64DecodeStr(const std::string& strIn) {
  return Recorded(error_, [&] { return DecodeBase64Text(strIn); });
}

std::string TExpert::UUEncodeStr(const std::string& strIn) {
  return Recorded(error_, [&] { return EncodeUULine(ShortString(strIn)); });
}

std::string TExpert::UUDecodeStr(const std::string& strIn) {
  return Recorded(error_, [&] {
    // Thrown inside the lambda so that it ends up in error_ like a codec failure.
    if (strIn.empty()) throw Exception("An empty text is not a uuencoded line");
    return DecodeUULine(ShortString(strIn));
  });
}

bool TExpert::Base64EncodeFile() {
  return Recorded(error_, [&] {
    TFileStream input = OpenInputFile(inputFileName_, Form());
    TFileStream output = CreateOutputFile(OutputFile(), inputFileName_, Form());
    WriteTextLine(output, "Content-Transfer-Encoding: base64");
    WriteTextLine(output, "Content-Disposition: attachment; filename=\"" + FileNameOf(inputFileName_) + "\"");
    WriteTextLine(output, "");
    WriteEncodedLines(input, output, Base64ChunkBytes, EncodeBase64Line);
    WriteTextLine(output, "");
    output.Close();
    return true;
  });
}

bool TExpert::Base64DecodeFile() {
  if (!platform::FileExists(inputFileName_, Form()) || outputFileName_.empty()) return false;
  try {
    return DecodeBase64File();
  } catch (const EStreamError& e) {
    error_ = FileErrorText(e);
  } catch (const std::exception& e) {
    error_ = FailureText(e);
  }
  return false;
}

// Reads the layout Base64EncodeFile writes: a header block naming the base64
// transfer encoding, an empty line, data lines up to the next empty line.
bool TExpert::DecodeBase64File() {
  TLineStream lines;
  LoadLines(lines, inputFileName_, Form());
  TFileStream output = CreateOutputFile(OutputFile(), inputFileName_, Form());
  std::string_view line;
  bool found = false;
  while (!found) {
    line = lines.ReadLineView();
    if (lines.Eof()) break;
    found = ascii::FindNoCase(line, "Content-Transfer-Encoding: Base64") != std::string_view::npos;
  }
  // The rest of the part's header.
  while (!lines.Eof() && !lines.ReadLineView().empty()) {
  }
  bool decoded = false;
  for (;;) {
    line = lines.ReadLineView();
    if (lines.Eof() || line.empty()) break;
    decoded = true;
    output.WriteString(DecodeBase64Text(line));
  }
  output.Close();
  return decoded;
}

bool TExpert::UUEncodeFile() {
  return Recorded(error_, [&] {
    TFileStream input = OpenInputFile(inputFileName_, Form());
    TFileStream output = CreateOutputFile(OutputFile(), inputFileName_, Form());
    WriteTextLine(output, "begin 600 " + FileNameOf(inputFileName_));
    WriteEncodedLines(input, output, UULineBytes, EncodeUULine);
    WriteTextLine(output, "`");
    WriteTextLine(output, "end");
    output.Close();
    return true;
  });
}

bool TExpert::UUDecodeFile() {
  if (Trim(inputFileName_).empty()) return false;
  try {
    return DecodeUUFile();
  } catch (const std::exception&) {
    // Failures of this member are quiet: false, Error left as it was.
    return false;
  }
}

bool TExpert::DecodeUUFile() {
  TLineStream lines;
  LoadLines(lines, inputFileName_, Form());
  std::string_view line;
  do {
    line = ShortString(lines.ReadLineView());
  } while (!lines.Eof() && !IsUUBeginLine(line));
  if (lines.Eof()) return true;

  if (outputFileName_.empty()) outputFileName_ = BeginLineOutputName(line);
  outputFileName_ = OutputFile();
  TFileStream output = CreateOutputFile(outputFileName_, inputFileName_, Form());
  std::string bytes;
  for (;;) {
    line = ShortString(lines.ReadLineView());
    if (lines.Eof() || line == "`" || ascii::EqualNoCase(line, "end")) break;
    if (line.empty()) continue;
    bytes.clear();
    DecodeUULine(line, bytes);
    output.WriteString(bytes);
  }
  output.Close();
  return true;
}

bool TExpert::YEncodeFile() {
  return Recorded(error_, [&] {
    TFileStream input = OpenInputFile(inputFileName_, Form());
    TFileStream output = CreateOutputFile(OutputFile(), inputFileName_, Form());
    WriteYEncFile(input, output, FileNameOf(inputFileName_));
    output.Close();
    return true;
  });
}

// Like UUDecodeFile: the output is named from the block when OutputFileName is
// empty, and the property keeps the full path; a file without a block gives
// true and writes nothing.
bool TExpert::YDecodeFile() {
  return Recorded(error_, [&] {
    TLineStream text;
    LoadLines(text, inputFileName_, Form());
    TYEncBlock block;
    if (!FindYEncBlock(text.View(), block)) return true;
    if (outputFileName_.empty()) outputFileName_ = DecodedFileName(block.Name);
    outputFileName_ = OutputFile();
    TFileStream output = CreateOutputFile(outputFileName_, inputFileName_, Form());
    output.WriteString(block.Data);
    output.Close();
    const std::string damage = YEncDamageText(block);
    if (damage.empty()) return true;
    error_ = damage;
    return false;
  });
}

// The lookups are const and do without Recorded, so error_ keeps its value.
std::string TExpert::GetMIMEType(const std::string& strFileName) const { return MimeDescriptionForFile(strFileName); }

std::string TExpert::GetMIMEExt(const std::string& strMimeType) const { return MimeExtForType(strMimeType); }

std::string TExpert::GetMIMEDesc(const std::string& strMimeType) const { return MimeDescForType(strMimeType); }

}  // namespace nx
