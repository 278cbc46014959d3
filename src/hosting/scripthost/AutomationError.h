#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/AutoTypes.h"

namespace nx::scripthost {

// A failed automation call as the script sees it: the result code, the
// source (usually the ProgID), the description and, for an argument that
// was missing or did not convert, its position (0 for the first).
class TAutomationError : public std::runtime_error {
 public:
  TAutomationError(platform::HRESULT hr, std::u16string source, std::u16string description,
                   std::optional<unsigned> argument = std::nullopt)
      : std::runtime_error("automation error"),
        hr_(hr),
        source_(std::move(source)),
        description_(std::move(description)),
        argument_(argument) {}
  platform::HRESULT Code() const { return hr_; }
  const std::u16string& Source() const { return source_; }
  const std::u16string& Description() const { return description_; }
  std::optional<unsigned> Argument() const { return argument_; }

 private:
  platform::HRESULT hr_;
  std::u16string source_;
  std::u16string description_;
  std::optional<unsigned> argument_;
};

}  // namespace nx::scripthost
