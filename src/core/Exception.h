#pragma once

#include <stdexcept>
#include <string>

namespace nx {

// Root of every failure this system raises; the text is the message a script sees.
// Message() keeps every byte of the text, zero bytes included; what() stops at the first.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  std::string Message() const { return message_; }

 private:
  std::string message_;
};

// The text a script sees for a failure: every byte of our own messages, what()
// of anything else.
inline std::string FailureText(const std::exception& failure) {
  const auto* own = dynamic_cast<const Exception*>(&failure);
  return own != nullptr ? own->Message() : failure.what();
}

// Input/output failures of the codecs and streams ("Invalid Character", file errors).
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// A text that does not convert to the value asked for ("'$zz' is not a valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A stream failure; a failed file open or create also keeps the system's error number.
class EStreamError : public Exception {
 public:
  explicit EStreamError(const std::string& message, int osError = 0) : Exception(message), osError_(osError) {}
  int OsError() const { return osError_; }

 private:
  int osError_;
};

class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

}  // namespace nx
