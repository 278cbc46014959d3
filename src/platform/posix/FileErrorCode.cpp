/*
 * Translates errno values into the file error codes of the header. Several causes share one code,
 * EISDIR and EROFS both becoming ErrorAccessDenied, and unlisted values become ErrorIoDevice.
 */
#include "platform/FileErrorCode.h"

#include <cerrno>

namespace nx::platform {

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
    case ETXTBSY: return ErrorSharingViolation;
    case ENOSPC:
    case EDQUOT: return ErrorDiskFull;
    default: return ErrorIoDevice;
  }
}

}  // namespace nx::platform
