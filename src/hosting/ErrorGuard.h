#pragma once

#include <exception>

#include "hosting/StringForm.h"
#include "hosting/TypeLibDescription.h"

namespace nx::hosting {

// Turns the failure that escaped a member (the current exception) into the
// member's result: E_UNEXPECTED, with an error-information record made the
// thread's current one (GUID: the interface, source: the ProgID,
// description: the failure's message, read in the object's string form).
platform::HRESULT RaiseToHResult(const TTypeLibDesc& library, const std::exception_ptr& failure,
                                 TTextForm form = TTextForm::AnsiCodePage);

// Runs body as an interface member: S_OK, or the mapping above.
template <class Body>
platform::HRESULT GuardedCall(const TTypeLibDesc& library, Body&& body,
                              TTextForm form = TTextForm::AnsiCodePage) {
  try {
    body();
    return platform::S_OK;
  } catch (...) {
    return RaiseToHResult(library, std::current_exception(), form);
  }
}

}  // namespace nx::hosting
