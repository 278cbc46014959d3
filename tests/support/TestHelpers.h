#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace nx::test {

// The text of the exception of type E that action raises, or a marker when it raises none.
template <class E, class F>
std::string MessageOf(F action) {
  try {
    action();
  } catch (const E& error) {
    return error.what();
  }
  return "(nothing raised)";
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nx::test
