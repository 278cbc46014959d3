#pragma once

#include <span>
#include <string_view>

#include "hosting/TypeLibDescription.h"

namespace nx::hosting {

// How a member reports a failure to the script.
enum class TFailureGroup {
  Recorded,   // a false (or 0) result, the message kept in Response
  Quiet,      // a false result only
  ErrorText,  // an empty or false result, the message kept in Error
  Escaping,   // an automation error: E_UNEXPECTED, the ProgID as source, the message as description
};

// What the member reference says of one member (both entries of a
// read/write property), beside what the member table says of its shape.
struct TMemberNote {
  std::string_view name;
  TFailureGroup failure;
  std::string_view summary;
};

// The notes of one server: firstAdded is the first dispid of the members
// added to the original interface, which the reference marks.
struct TServerNotes {
  std::span<const TMemberNote> members;
  DISPID firstAdded;
};

}  // namespace nx::hosting
