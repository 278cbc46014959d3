/*
 * Builds command text: GROUP with misc.test gives "GROUP misc.test".
 */
#include "nntp/CommandLine.h"

namespace nx {

std::string CommandLine(const std::string& word, const std::string& argument) {
  return argument.empty() ? word : word + " " + argument;
}

}  // namespace nx
