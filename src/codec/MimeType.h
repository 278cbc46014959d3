#pragma once

#include <array>
#include <string>
#include <string_view>

namespace nx {

// One known file type.
struct TMimeInfo {
  std::string_view Ext;  // without the leading dot
  std::string_view MimeType;
  std::string_view Description;  // may be empty
};

// The known file types; where a key occurs twice the earlier row answers.
extern const std::array<TMimeInfo, 79> MimeTable;

// "Description (type)" of the name's extension, or "File attachment".
std::string MimeDescriptionForFile(std::string_view fileName);
// The extension of the first row of that type (letter case ignored), or empty.
std::string MimeExtForType(std::string_view mimeType);
// The description of the first row of that type (letter case ignored), or empty.
std::string MimeDescForType(std::string_view mimeType);

}  // namespace nx
