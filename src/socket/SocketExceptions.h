#pragma once

#include <cstdint>
#include <string>

#include "core/Exception.h"

namespace nx {

// A socket error or a numbered message raised through the socket's RaiseError.
class ESocketError : public Exception {
 public:
  using Exception::Exception;
};

// A wait ended by the time-out; the text is always "Operation timed out".
class ETimedOutError : public Exception {
 public:
  using Exception::Exception;
};

// A wait ended by Cancel; the text is "Operation has been canceled".
class ECanceledError : public Exception {
 public:
  using Exception::Exception;
};

// A refusal by the server; the text is the server's complete reply line and
// Code() its reply code, so that callers branch on the number, never on the text.
class EServerError : public Exception {
 public:
  EServerError(const std::string& replyLine, std::int32_t code) : Exception(replyLine), code_(code) {}
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

// The socket library is missing, not loaded, or lacks a function.
class EWinsockDLLError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace nx
