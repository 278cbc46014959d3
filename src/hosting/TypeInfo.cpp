#include "hosting/TypeInfo.h"

#include <algorithm>
#include <new>

#include "platform/AnsiCodePage.h"
#include "platform/AutoString.h"
#include "platform/AsciiCase.h"

namespace nx::hosting {

namespace {

bool SameName(const OLECHAR* given, std::string_view name) {
  std::size_t i = 0;
  for (; given[i] != u'\0' && i < name.size(); ++i) {
    const char16_t c = given[i];
    if (c > 0x7F || !ascii::SameLetter(static_cast<char>(c), name[i]))
      return false;
  }
  return given[i] == u'\0' && i == name.size();
}

BSTR Bstr(std::string_view text) {
  return AllocBstr(TAnsiCodePage::Current().ToUtf16(text));
}

// The member's entries in table order; the last one with parameters names them.
const TMemberDesc* Describing(std::span<const TMemberDesc> members, MEMBERID memid) {
  const TMemberDesc* found = nullptr;
  for (const auto& member : members)
    if (member.dispid == memid && (found == nullptr || member.paramCount > found->paramCount))
      found = &member;
  return found;
}

// FUNCDESC followed by its parameter types, freed as one block.
struct TFuncDescBlock {
  FUNCDESC desc;
  VARTYPE types[MaxParams];
};

}  // namespace

TTypeInfo::TTypeInfo(const TTypeLibDesc& library, TDescribes describes)
    : library_(library),
      guid_(describes == TDescribes::Class ? library.clsid : library.iface.iid),
      name_(describes == TDescribes::Class ? library.className : library.iface.name),
      members_(describes == TDescribes::Class ? std::span<const TMemberDesc>() : library.iface.members) {}

HRESULT TTypeInfo::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_ITypeInfo) return *object = nullptr, E_NOINTERFACE;
  *object = static_cast<ITypeInfo*>(this);
  AddRef();
  return S_OK;
}

ULONG TTypeInfo::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT TTypeInfo::GetTypeAttr(TYPEATTR** attr) {
  if (attr == nullptr) return E_POINTER;
  *attr = new (std::nothrow) TYPEATTR{guid_, library_.lcid, static_cast<WORD>(members_.size()),
                                      library_.majorVersion, library_.minorVersion};
  return *attr ? S_OK : E_OUTOFMEMORY;
}

void TTypeInfo::ReleaseTypeAttr(TYPEATTR* attr) { delete attr; }

HRESULT TTypeInfo::GetFuncDesc(UINT index, FUNCDESC** desc) {
  if (desc == nullptr) return E_POINTER;
  *desc = nullptr;
  if (index >= members_.size()) return TYPE_E_ELEMENTNOTFOUND;
  const TMemberDesc& member = members_[index];
  auto* block = new (std::nothrow) TFuncDescBlock{};
  if (block == nullptr) return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < member.paramCount; ++i) block->types[i] = member.params[i].type;
  block->desc = {member.dispid, member.kind, static_cast<SHORT>(member.paramCount), block->types,
                 member.result};
  *desc = &block->desc;
  return S_OK;
}

void TTypeInfo::ReleaseFuncDesc(FUNCDESC* desc) {
  delete reinterpret_cast<TFuncDescBlock*>(desc);
}

HRESULT TTypeInfo::GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) {
  if (names == nullptr || count == nullptr) return E_POINTER;
  *count = 0;
  const TMemberDesc* member = Describing(members_, memid);
  if (member == nullptr) return TYPE_E_ELEMENTNOTFOUND;
  if (maxNames > 0) names[(*count)++] = Bstr(member->name);
  // A property writer's value has no name of its own.
  if (member->kind != INVOKE_PROPERTYPUT)
    for (std::size_t i = 0; i < member->paramCount && *count < maxNames; ++i)
      names[(*count)++] = Bstr(member->params[i].name);
  return S_OK;
}

HRESULT TTypeInfo::GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* memids) {
  if (names == nullptr || memids == nullptr) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  std::fill(memids, memids + count, DISPID_UNKNOWN);
  const auto& members = members_;
  const auto found = std::find_if(members.begin(), members.end(),
                                  [&](const TMemberDesc& m) { return SameName(names[0], m.name); });
  if (found == members.end()) return DISP_E_UNKNOWNNAME;
  memids[0] = found->dispid;
  const TMemberDesc* member = Describing(members, found->dispid);
  HRESULT result = S_OK;
  for (UINT n = 1; n < count; ++n) {
    for (std::size_t i = 0; i < member->paramCount; ++i)
      if (member->kind != INVOKE_PROPERTYPUT && SameName(names[n], member->params[i].name))
        memids[n] = static_cast<MEMBERID>(i);
    if (memids[n] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT TTypeInfo::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString,
                                    DWORD* helpContext, BSTR* helpFile) {
  std::string_view memberName;
  if (memid == MEMBERID_NIL) {
    memberName = name_;
  } else if (const TMemberDesc* member = Describing(members_, memid)) {
    memberName = member->name;
  } else {
    return TYPE_E_ELEMENTNOTFOUND;
  }
  if (name) *name = Bstr(memberName);
  if (docString) *docString = nullptr;
  if (helpContext) *helpContext = 0;
  if (helpFile) *helpFile = nullptr;
  return S_OK;
}

}  // namespace nx::hosting
