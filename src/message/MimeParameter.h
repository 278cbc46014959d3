#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TextForm.h"

namespace nx {

// The file name a MIME header value gives in its parameter name ("name" or
// "filename"). The RFC 2231 forms come first: name*=charset'language'text and
// the continuations name*0, name*0*, name*1*, ..., percent escapes undone; in
// the Utf8 form the bytes are decoded from the declared charset (undeclared
// text when it names none or an unknown one), in the AnsiCodePage form they are kept
// as they are. Without those forms: ParamValue(name, value).
std::string FileNameParameter(std::string_view name, std::string_view value, TTextForm form);

// The RFC 2231 form of parameter name for UTF-8 text: name*=utf-8''... with
// percent escapes, or the continuations name*0*, name*1*, ... of at most about
// 60 characters each, each but the last ending with ";"; one token each, to be
// written with blanks (or folds) between them. A character is never split.
std::vector<std::string> Rfc2231Parameter(std::string_view name, std::string_view text);

}  // namespace nx
