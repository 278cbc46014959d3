#include "platform/SharedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/posix/SystemFileName.h"

namespace nx::platform {

namespace {

int OpenFlags(FileAccess access) {
  switch (access) {
    case FileAccess::Write:
      return O_WRONLY;
    case FileAccess::ReadWrite:
      return O_RDWR;
    case FileAccess::Read:
      break;
  }
  return O_RDONLY;
}

// The flock operation that stands for the mode, 0 for none.
int LockFor(TOpenMode mode) {
  // Write access takes the exclusive lock whatever the share mode says.
  if (mode.Access != FileAccess::Read || mode.Share == FileShare::DenyRead || mode.Share == FileShare::Exclusive) {
    return LOCK_EX;
  }
  return mode.Share == FileShare::DenyWrite ? LOCK_SH : 0;
}

}  // namespace

TSharedFile::~TSharedFile() { Close(); }

int TSharedFile::Open(const std::string& fileName, TOpenMode mode, TTextForm form) {
  Close();
  const int fd = ::open(SystemFileName(fileName, form).c_str(), OpenFlags(mode.Access) | O_CLOEXEC);
  if (fd < 0) return errno;
  const int lock = LockFor(mode);
  if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  fd_ = fd;
  return 0;
}

int TSharedFile::Read(void* buffer, std::size_t count, std::size_t& done) {
  // For a nonzero count, a return of 0 with done still 0 means end of file.
  done = 0;
  if (fd_ < 0) return EBADF;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) {
      done = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

void TSharedFile::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace nx::platform
