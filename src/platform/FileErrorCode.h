#pragma once

namespace nx::platform {

// Windows error numbers of failed file operations, the numbering the I/O error texts use.
inline constexpr int ErrorFileNotFound = 2;
inline constexpr int ErrorPathNotFound = 3;
inline constexpr int ErrorTooManyOpenFiles = 4;
inline constexpr int ErrorAccessDenied = 5;
inline constexpr int ErrorSharingViolation = 32;
inline constexpr int ErrorDiskFull = 112;
inline constexpr int ErrorIoDevice = 1117;

// Maps the error number of a failed file call of this system (errno) onto the
// Windows numbering above; a number without a counterpart gives ErrorIoDevice.
int FileErrorCode(int osError);

}  // namespace nx::platform
