#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace nx {

struct THTML4Entity {
  std::string_view Name;
  char32_t Character;
};

// HTML 4's named character references, sorted by name (case matters:
// "Aacute" and "aacute" are two).
std::span<const THTML4Entity> HTML4Entities();
// The name of a character's reference; empty when it has none.
std::string_view HTML4EntityName(char32_t character);
// The character a name stands for.
std::optional<char32_t> HTML4EntityCharacter(std::string_view name);

}  // namespace nx
