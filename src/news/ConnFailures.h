#pragma once

#include <exception>
#include <string>

#include "codec/Exception.h"

namespace nx {

// The text a script sees for a failure: every byte of our own messages, what()
// of anything else.
inline std::string FailureText(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const Exception*>(&failure)) return own->Message();
  return failure.what();
}

// Runs work; a failure stores its text in response and gives false.
template <class Work>
bool Recorded(std::string& response, Work&& work) {
  try {
    work();
    return true;
  } catch (const std::exception& failure) {
    response = FailureText(failure);
  }
  return false;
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
