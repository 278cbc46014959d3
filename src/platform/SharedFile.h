#pragma once

#include <cstddef>
#include <string>

#include "platform/TextForm.h"

namespace nx::platform {

enum class FileAccess { Read, Write, ReadWrite };
// What the opener lets other openers of the same file do meanwhile.
enum class FileShare { DenyNone, DenyRead, DenyWrite, Exclusive };

struct TOpenMode {
  FileAccess Access = FileAccess::Read;
  FileShare Share = FileShare::DenyNone;
};

// An existing file opened with a share mode.
//
// Linux has no share modes, so they are kept with advisory whole-file locks
// (flock) that cooperating programs take too: a handle that may write, or that
// denies reading, holds an exclusive lock; one that denies writing holds a
// shared lock; a reader that denies nothing holds none. An open whose lock is
// held in a conflicting way by another handle fails with EWOULDBLOCK, as an
// open that breaks a share mode fails elsewhere. A program that takes no lock
// is not seen.
class TSharedFile {
 public:
  TSharedFile() = default;
  ~TSharedFile();
  TSharedFile(const TSharedFile&) = delete;
  TSharedFile& operator=(const TSharedFile&) = delete;

  // 0 when the file opened, otherwise the system's error number.
  int Open(const std::string& fileName, TOpenMode mode, TTextForm form = TTextForm::AnsiCodePage);
  // Reads up to count bytes and sets done to the number read (0 at the end);
  // returns 0, or the system's error number.
  int Read(void* buffer, std::size_t count, std::size_t& done);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Waits until fileName opens with mode (first try after 10 ms, then every
// 10 ms), to learn that another program has finished writing it. False when
// it did not open within 10 seconds.
bool WaitForFileAccess(const std::string& fileName, TOpenMode mode, TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx::platform
