#pragma once

#include <stdexcept>
#include <string>

#include "platform/AutoTypes.h"

namespace nx::scripthost {

// A failed automation call as the script sees it: the result code, the
// source (usually the ProgID) and the description.
class TAutomationError : public std::runtime_error {
 public:
  TAutomationError(platform::HRESULT hr, std::u16string source, std::u16string description)
      : std::runtime_error("automation error"), hr_(hr), source_(std::move(source)), description_(std::move(description)) {}
  platform::HRESULT Code() const { return hr_; }
  const std::u16string& Source() const { return source_; }
  const std::u16string& Description() const { return description_; }

 private:
  platform::HRESULT hr_;
  std::u16string source_;
  std::u16string description_;
};

}  // namespace nx::scripthost
