#pragma once

#include <string>

namespace nx {

// A command word and its argument joined by one blank; the bare word for an empty argument.
std::string CommandLine(const std::string& word, const std::string& argument);

}  // namespace nx
