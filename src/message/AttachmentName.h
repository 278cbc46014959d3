#pragma once

#include <string>
#include <string_view>

namespace nx {

// The last component of an attachment's file name: the text after its last
// "\", "/" or ":". Names arrive in Windows form ("C:\dir\a.gif") as well as in
// this system's own ("/dir/a.gif"), so every one of them separates.
std::string AttachmentName(std::string_view fileName);

}  // namespace nx
