#include "platform/SharedFile.h"

#include <io.h>

#include "platform/win32/WideFileName.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

DWORD DesiredAccess(FileAccess access) {
  switch (access) {
    case FileAccess::Write: return GENERIC_WRITE;
    case FileAccess::ReadWrite: return GENERIC_READ | GENERIC_WRITE;
    case FileAccess::Read: break;
  }
  return GENERIC_READ;
}

// The modes name what others are denied, the flags what they are allowed: DenyRead leaves them
// writing only.
DWORD ShareMode(FileShare share) {
  switch (share) {
    case FileShare::DenyRead: return FILE_SHARE_WRITE;
    case FileShare::DenyWrite: return FILE_SHARE_READ;
    case FileShare::Exclusive: return 0;
    case FileShare::DenyNone: break;
  }
  return FILE_SHARE_READ | FILE_SHARE_WRITE;
}

}  // namespace

TSharedFile::~TSharedFile() { Close(); }

// The system enforces share modes itself; its error number is returned.
int TSharedFile::Open(const std::string& fileName, TOpenMode mode, TTextForm form) {
  Close();
  const HANDLE file = ::CreateFileW(WideFileName(fileName, form).c_str(), DesiredAccess(mode.Access),
                                    ShareMode(mode.Share), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
  if (fd_ < 0) {
    ::CloseHandle(file);
    return ERROR_TOO_MANY_OPEN_FILES;
  }
  return 0;
}

int TSharedFile::Read(void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  DWORD read = 0;
  // ReadFile takes a 32-bit count, so one call reads at most 1 GiB; callers must go by done.
  const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  if (!::ReadFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), buffer, chunk, &read, nullptr))
    return static_cast<int>(::GetLastError());
  // Zero bytes with a return of 0 marks the end of the file.
  done = read;
  return 0;
}

void TSharedFile::Close() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
}

}  // namespace nx::platform
