#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "core/Exception.h"

namespace nx::test {

// The text of the exception of type E (or a subclass) that action raises, every
// byte of our own messages, or a marker when it raises none. Any other exception
// goes on to fail the test. The one way the tests check a failure's text.
template <class E, class F>
std::string MessageOf(F action) {
  try {
    action();
  } catch (const E& error) {
    return FailureText(error);
  }
  return "(nothing raised)";
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nx::test
