#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "core/Exception.h"

namespace nx {

// Runs work for an automation member whose failures are recorded, not raised:
// a failure keeps its text in failureText (the object's error text) and gives
// the empty result: false, "" or 0. Work that returns nothing gives true when
// it succeeds.
template <class Work>
auto Recorded(std::string& failureText, Work&& work) {
  using Result = std::invoke_result_t<Work&>;
  try {
    if constexpr (std::is_void_v<Result>) {
      work();
      return true;
    } else {
      return work();
    }
  } catch (const std::exception& failure) {
    failureText = FailureText(failure);
  }
  if constexpr (std::is_void_v<Result>) {
    return false;
  } else {
    return Result{};
  }
}

// Runs work; a failure gives false and nothing else.
template <class Work>
bool Quiet(Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace nx
