#pragma once

#include <cstdint>

#include "core/Exception.h"
#include "core/MessageTable.h"

namespace nx {

// The structure of an article text cannot be decoded. Carries the text of
// its number in the message table (msgUnableToRetrieveHeaders ..
// msgAttachmentDecodeError).
class EMessageParserError : public Exception {
 public:
  explicit EMessageParserError(MessageNumber number) : Exception(MessageText(number)), number_(number) {}
  MessageNumber Number() const { return number_; }

 private:
  MessageNumber number_;
};

}  // namespace nx
