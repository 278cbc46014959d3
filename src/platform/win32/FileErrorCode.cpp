#include "platform/FileErrorCode.h"

#include <cerrno>

namespace nx::platform {

// The C runtime's errno values of a failed file call.
int FileErrorCode(int osError) {
  switch (osError) {
    case ENOENT: return ErrorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return ErrorPathNotFound;
    case EMFILE:
    case ENFILE: return ErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ErrorAccessDenied;
    case ENOSPC: return ErrorDiskFull;
    default: return ErrorIoDevice;
  }
}

}  // namespace nx::platform
