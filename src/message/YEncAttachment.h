#pragma once

#include <memory>
#include <string_view>

#include "codec/YEncBlock.h"
#include "message/nxmsgcls.h"

namespace nx {

// The attachment of a decoded yEnc block, named like a uuencoded file: the
// name as written (saving keeps only its last component), generatedName when
// it is empty. The content type comes from the name; parameters after it tell
// a script what the block said of itself:
//   part=N, total=T (when given), begin=B, end=E (when given): one part of a
//     multi-part post and the byte range it holds in the whole file;
//   damaged=truncated (no =yend line), size, crc32 or "size,crc32": the data
//     do not match what the block declares. The bytes are kept either way.
// The name is held in form (as TnxAttItem::SetFileName holds it).
std::unique_ptr<TnxAttItem> MakeYEncAttachment(TYEncBlock&& block, std::string_view generatedName,
                                               TTextForm form = TTextForm::AnsiCodePage);

}  // namespace nx
