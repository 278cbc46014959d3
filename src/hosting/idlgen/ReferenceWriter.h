#pragma once

#include <ostream>

#include "hosting/MemberNotes.h"

namespace nx::hosting {

// Writes the member reference of one server as a Markdown section: every
// member of its interface in table order (a read/write property once), with
// its dispid, kind, parameters and result from the member table, and what it
// does and how it fails from the notes; members from notes.firstAdded on are
// marked as added. A member without a note is listed with an empty summary.
void WriteReference(std::ostream& out, const TTypeLibDesc& library, const TServerNotes& notes);

// The reference's heading and the legend of its columns.
void WriteReferenceHeading(std::ostream& out);

}  // namespace nx::hosting
