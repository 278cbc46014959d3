#include "hosting/idlgen/ReferenceWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace nx::hosting {

namespace {

std::string_view TypeName(VARTYPE type) {
  switch (type) {
    case platform::VT_BSTR:
      return "string";
    case platform::VT_BOOL:
      return "boolean";
    case platform::VT_I2:
      return "16-bit integer";
    case platform::VT_I4:
      return "32-bit integer";
    case platform::VT_VARIANT:
      return "variant";
  }
  throw std::invalid_argument("no reference name for variant type " + std::to_string(type));
}

std::string_view FailureName(TFailureGroup group) {
  switch (group) {
    case TFailureGroup::Recorded:
      return "recorded";
    case TFailureGroup::Quiet:
      return "quiet";
    case TFailureGroup::ErrorText:
      return "Error";
    case TFailureGroup::Escaping:
      return "escapes";
  }
  return "";
}

bool HasWriter(std::span<const TMemberDesc> members, const TMemberDesc& reader) {
  return std::any_of(members.begin(), members.end(), [&](const TMemberDesc& m) {
    return m.dispid == reader.dispid && m.kind == platform::INVOKE_PROPERTYPUT;
  });
}

std::string Signature(const TMemberDesc& member) {
  if (member.kind != platform::INVOKE_FUNC) return std::string(TypeName(member.result));
  std::string text = "(";
  for (std::size_t i = 0; i < member.paramCount; ++i) {
    if (i > 0) text += ", ";
    text += "`" + std::string(member.params[i].name) + "` " + std::string(TypeName(member.params[i].type));
  }
  text += ")";
  if (member.result != platform::VT_VOID) text += " → " + std::string(TypeName(member.result));
  return text;
}

}  // namespace

void WriteReferenceHeading(std::ostream& out) {
  out << "# Members of Newsvane.Conn and Transmuta.Expert\n\n"
         "Written by idlgen from the servers' compiled-in descriptions, the same that the type libraries are\n"
         "compiled from: do not edit; regenerate with `build/bin/idlgen src/hosting/idl`.\n\n"
         "Failure, how a member reports one: *recorded*, a false (or 0) result with the message in `Response`;\n"
         "*quiet*, a false result only; *Error*, an empty or false result with the message in `Error`;\n"
         "*escapes*, an automation error (`Err.Number` &H8000FFFF, `Err.Source` the ProgID, `Err.Description`\n"
         "the message). Members marked *added* extend the original interface. Every member can be called by\n"
         "name or by dispid; a method's arguments may also be passed by their names.\n";
}

void WriteReference(std::ostream& out, const TTypeLibDesc& library, const TServerNotes& notes) {
  out << "\n## " << library.ProgID() << " (interface " << library.iface.name << ")\n\n"
      << "| dispid | member | kind | parameters → result | what it does | failure | |\n"
      << "|---|---|---|---|---|---|---|\n";
  const auto members = library.iface.members;
  for (const TMemberDesc& member : members) {
    if (member.kind == platform::INVOKE_PROPERTYPUT) continue;
    const auto note = std::find_if(notes.members.begin(), notes.members.end(),
                                   [&](const TMemberNote& n) { return n.name == member.name; });
    const bool noted = note != notes.members.end();
    const std::string_view kind = member.kind == platform::INVOKE_FUNC ? "method"
                                  : HasWriter(members, member)          ? "property, read/write"
                                                                        : "property, read-only";
    out << "| " << member.dispid << " | `" << member.name << "` | " << kind << " | " << Signature(member) << " | "
        << (noted ? note->summary : "") << " | " << (noted ? FailureName(note->failure) : "") << " | "
        << (member.dispid >= notes.firstAdded ? "added" : "") << " |\n";
  }
}

}  // namespace nx::hosting
