#pragma once

#include <exception>
#include <string>

#include "core/Exception.h"

namespace nx {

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
