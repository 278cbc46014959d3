/*
 * Turns a parser error number into the exception's message when the exception is made, and keeps
 * the number beside it.
 */
#include "message/EMessageParserError.h"

#include <string>

namespace nx {
namespace {

std::string TextOf(int number) {
  switch (number) {
    case SUnableToRetrieveHeaders: return "Unable to retrieve headers";
    case SMissingContentType: return "Missing required field: Content-Type";
    case SCannotFindClosingBoundary: return "Cannot find closing boundary";
    case SCannotFindBoundary: return "Cannot find boundary";
    case SErrorDecodingAttachment: return "Error decoding the attachment";
    // A number without a text of its own still shows up in the message.
    default: return "Error #" + std::to_string(number);
  }
}

}  // namespace

EMessageParserError::EMessageParserError(int number) : Exception(TextOf(number)), number_(number) {}

}  // namespace nx
