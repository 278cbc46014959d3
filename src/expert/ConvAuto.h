#pragma once

#include <string>

#include "platform/TextForm.h"

namespace nx {

// The text-conversion object a script drives: entity, URL, Base64 and uuencode
// conversions of strings and files, yEnc files, and MIME-type lookups.
// The converting members never throw: a failure leaves an empty string or false
// and its message in Error, which only the next failure replaces
// (UUDecodeFile alone fails quietly, without touching Error).
class TExpert {
 public:
  const std::string& InputFileName() const { return inputFileName_; }
  void SetInputFileName(const std::string& value) { inputFileName_ = value; }
  // Relative to OutputPath, or a full path when OutputPath is empty.
  const std::string& OutputFileName() const { return outputFileName_; }
  void SetOutputFileName(const std::string& value) { outputFileName_ = value; }
  // Kept with a trailing path delimiter ("/"; "\" is the Windows form) unless empty.
  const std::string& OutputPath() const { return outputPath_; }
  void SetOutputPath(const std::string& value);

  std::string HTMLEncode(const std::string& strIn);
  std::string HTMLDecode(const std::string& strIn);
  std::string URLEncode(const std::string& strIn);
  std::string URLDecode(const std::string& strIn);
  std::string Base64EncodeStr(const std::string& strIn);
  std::string Base64DecodeStr(const std::string& strIn);
  bool Base64EncodeFile();
  bool Base64DecodeFile();
  // One uuencoded line of at most 45 bytes, and back.
  std::string UUEncodeStr(const std::string& strIn);
  std::string UUDecodeStr(const std::string& strIn);
  bool UUEncodeFile();
  bool UUDecodeFile();
  // A file as one yEnc block, and the first block of a file back; a block that
  // is cut short or fails its size or CRC32 check is written and reported.
  bool YEncodeFile();
  bool YDecodeFile();

  std::string GetMIMEType(const std::string& strFileName) const;
  std::string GetMIMEExt(const std::string& strMimeType) const;
  std::string GetMIMEDesc(const std::string& strMimeType) const;

  const std::string& Error() const { return error_; }
  std::string Version() const { return "1.5"; }

  // Off: strings are text of the ANSI code page, one character a byte. On:
  // strings are UTF-8 text (the interface passes them so), the conversions
  // work on characters and their UTF-8 bytes.
  bool UnicodeText() const { return unicodeText_; }
  void SetUnicodeText(bool value) { unicodeText_ = value; }

 private:
  std::string OutputFile() const { return outputPath_ + outputFileName_; }
  platform::TTextForm Form() const {
    return unicodeText_ ? platform::TTextForm::Utf8 : platform::TTextForm::AnsiCodePage;
  }
  bool DecodeBase64File();
  bool DecodeUUFile();

  std::string inputFileName_;
  std::string outputFileName_;
  std::string outputPath_;
  std::string error_;
  bool unicodeText_ = false;
};

}  // namespace nx
