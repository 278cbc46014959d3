#pragma once

#include "codec/Exception.h"

namespace nx {

// Numbers of the decoder's message texts.
inline constexpr int SUnableToRetrieveHeaders = 57107;
inline constexpr int SMissingContentType = 57108;
inline constexpr int SCannotFindClosingBoundary = 57109;
inline constexpr int SCannotFindBoundary = 57110;
inline constexpr int SErrorDecodingAttachment = 57111;

// The structure of an article text cannot be decoded. Carries the text of
// its message number.
class EMessageParserError : public Exception {
 public:
  explicit EMessageParserError(int number);
  int Number() const { return number_; }

 private:
  int number_;
};

}  // namespace nx
