#pragma once

#include <string>

#include "platform/SharedFile.h"

namespace nx {

// A named text file read line by line. A line ends at CR, and an LF right
// after that CR belongs to the line end; a lone LF is an ordinary character;
// the byte 0x1A (or the end of the file) ends the text.
class TTextFile {
 public:
  // The name is text of the given form (platform/FileName.h).
  explicit TTextFile(std::string fileName, platform::TTextForm form = platform::TTextForm::AnsiCodePage)
      : fileName_(std::move(fileName)), form_(form) {}

  const std::string& FileName() const { return fileName_; }
  bool IsOpen() const { return file_.IsOpen(); }

  // Opens the file with mode; 0, or the system's error number.
  int Open(platform::TOpenMode mode);
  // True at the end of the text (also when the file is not open).
  bool Eof();
  // Reads the next line without its end into line; 0, or the system's error
  // number when reading fails.
  int ReadLn(std::string& line);
  void Close();

 private:
  // Makes at least one unread byte available unless the file has ended;
  // 0, or the error number of the failed read.
  int Fill();
  bool AtEnd() const { return ended_ && next_ >= buffer_.size(); }

  std::string fileName_;
  platform::TTextForm form_;
  platform::TSharedFile file_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// Opens file for reading while others may read it too; 0, or the system's
// error number of the failed open.
int OpenTextShared(TTextFile& file);

}  // namespace nx
