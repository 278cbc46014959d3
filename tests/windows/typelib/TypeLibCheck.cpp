// typelib-check DLL...: loads the type library embedded in each server DLL
// (resource "TYPELIB" 1) and compares it with the server's compiled-in
// description, named by the DLL's file name: the library's attributes, the
// dual interface's members (name, dispatch identifier, kind, parameter and
// result types, vtable offset) and the class. Prints each difference; exits 1
// on any.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "hosting/newsvane/Newsvane_TLB.h"
#include "hosting/transmuta/Transmuta_TLB.h"

// The system's automation headers come after ours: they define S_OK and
// friends as macros, which the platform's own declarations would trip on.
#include <windows.h>
#include <oleauto.h>

namespace {

using nx::hosting::TMemberDesc;
using nx::hosting::TTypeLibDesc;

// Table entry i of the interface sits after the three slots of IUnknown and
// the four of IDispatch.
constexpr int FirstMemberSlot = 7;

// Counts and prints the differences of one DLL. Check makes a fresh one for each DLL and passes it
// by reference to the other checks, so its count at the end covers the library, the interface and
// the class together.
class TReport {
 public:
  explicit TReport(std::string dll) : dll_(std::move(dll)) {}

  // The two types may differ, but the callers cast both sides to one type first, so that the
  // comparison doesn't mix signed and unsigned values and both print alike. A bool prints as a
  // digit: a missing dual flag reads "interface flag dual: 0, expected 1".
  template <typename Value, typename Expected>
  void Expect(const std::string& what, const Value& found, const Expected& expected) {
    if (found == expected) return;
    Difference(what + ": " + Text(found) + ", expected " + Text(expected));
  }
  void Difference(const std::string& text) {
    std::printf("%s: %s\n", dll_.c_str(), text.c_str());
    ++differences_;
  }
  int Differences() const { return differences_; }

 private:
  template <typename T>
  static std::string Text(const T& value) {
    // The choice has to be made at compile time, because std::to_string has no overload for
    // strings. The quotes keep an empty name visible in the output.
    if constexpr (std::is_convertible_v<T, std::string_view>) return "\"" + std::string(value) + "\"";
    else return std::to_string(value);
  }

  std::string dll_;
  int differences_ = 0;
};

// Names and help strings are ASCII.
std::string Narrow(BSTR text) {
  std::string narrow;
  // A BSTR carries its own length, so the loop goes by SysStringLen and not by a terminator. A
  // null BSTR gives an empty string. A character outside ASCII becomes '?', which then shows up as
  // a difference from the expected text.
  for (UINT i = 0; text != nullptr && i < ::SysStringLen(text); ++i)
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

// The system's GUID and the project's are separate types without a common operator==, so their
// bytes are compared. That relies on both laying out their fields alike; the assertion stops the
// build if their sizes ever part.
bool SameGuid(const ::GUID& found, const nx::platform::GUID& expected) {
  static_assert(sizeof found == sizeof expected);
  return std::memcmp(&found, &expected, sizeof found) == 0;
}

// Name and help string of a type (index -1: the library itself).
std::pair<std::string, std::string> Documentation(ITypeLib* library, int index) {
  BSTR name = nullptr, doc = nullptr;
  // On failure both strings come back empty, and the caller's Expect reports them against the
  // expected texts.
  if (FAILED(library->GetDocumentation(index, &name, &doc, nullptr, nullptr))) return {};
  std::pair<std::string, std::string> result{Narrow(name), Narrow(doc)};
  ::SysFreeString(name);
  ::SysFreeString(doc);
  return result;
}

// With MEMBERID_NIL this gives the name of the type itself, which is how CheckInterface uses it.
std::string MemberName(ITypeInfo* info, MEMBERID memid) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(memid, &name, nullptr, nullptr, nullptr))) return {};
  std::string result = Narrow(name);
  ::SysFreeString(name);
  return result;
}

// The getter and the putter of a property share one name, so the kind tells them apart in
// messages. The leading space belongs to the suffix, and a plain method gets none.
std::string KindName(nx::platform::INVOKEKIND kind) {
  return kind == nx::platform::INVOKE_PROPERTYGET   ? " propget"
         : kind == nx::platform::INVOKE_PROPERTYPUT ? " propput"
                                                    : "";
}

// The index serves both as the position in the library's function list and in the expected
// members, so the order of the description must be the order of the vtable.
void CheckMember(TReport& report, ITypeInfo* vtable, UINT index, const TMemberDesc& member) {
  const std::string where = "member " + std::to_string(index) + " (" + std::string(member.name) +
                            KindName(member.kind) + ")";
  FUNCDESC* desc = nullptr;
  if (FAILED(vtable->GetFuncDesc(index, &desc))) {
    report.Difference(where + ": missing");
    return;
  }
  report.Expect(where + " name", MemberName(vtable, desc->memid), std::string(member.name));
  report.Expect(where + " dispid", static_cast<long>(desc->memid), static_cast<long>(member.dispid));
  report.Expect(where + " invoke kind", static_cast<int>(desc->invkind), static_cast<int>(member.kind));
  // Offsets are in bytes and depend on the pointer size of this program: with 8-byte pointers
  // member 0 is at 7 * 8 = 56 and member 2 at 9 * 8 = 72; with 4-byte pointers member 0 is at 28.
  report.Expect(where + " vtable offset", static_cast<long>(desc->oVft),
                static_cast<long>((FirstMemberSlot + index) * sizeof(void*)));
  // In the vtable form each function returns an HRESULT, and what a script sees as the result is a
  // trailing out parameter. A member with two parameters and a result is therefore expected to
  // have three.
  report.Expect(where + " return type", static_cast<int>(desc->elemdescFunc.tdesc.vt), static_cast<int>(VT_HRESULT));

  const bool hasResult = member.result != nx::platform::VT_VOID;
  const auto expectedParams = static_cast<int>(member.paramCount + (hasResult ? 1 : 0));
  report.Expect(where + " parameter count", static_cast<int>(desc->cParams), expectedParams);
  // The parameter array has cParams entries, so it is indexed only once the counts agree.
  // Otherwise the loop could read past its end or take the result for an ordinary parameter.
  if (desc->cParams == expectedParams) {
    for (std::size_t i = 0; i < member.paramCount; ++i) {
      const ELEMDESC& param = desc->lprgelemdescParam[i];
      const std::string which = where + " parameter " + std::to_string(i + 1);
      report.Expect(which + " type", static_cast<int>(param.tdesc.vt), static_cast<int>(member.params[i].type));
      // The flags must be exactly "in"; an additional one, such as optional, counts as a
      // difference.
      report.Expect(which + " flags", static_cast<int>(param.paramdesc.wParamFlags), static_cast<int>(PARAMFLAG_FIN));
    }
    if (hasResult) {
      const ELEMDESC& result = desc->lprgelemdescParam[member.paramCount];
      report.Expect(where + " result flags", static_cast<int>(result.paramdesc.wParamFlags),
                    static_cast<int>(PARAMFLAG_FOUT | PARAMFLAG_FRETVAL));
      // The result is passed back through a pointer, so the type to compare is the one pointed to:
      // a string result is VT_PTR to VT_BSTR. A parameter that is no pointer is reported as -1,
      // which no VARTYPE can equal.
      const bool pointer = result.tdesc.vt == VT_PTR && result.tdesc.lptdesc != nullptr;
      report.Expect(where + " result type", pointer ? static_cast<int>(result.tdesc.lptdesc->vt) : -1,
                    static_cast<int>(member.result));
    }
  }
  // The description belongs to the type info that handed it out and must go back to it before that
  // is released.
  vtable->ReleaseFuncDesc(desc);
}

// The interface as its vtable describes it: the TKIND_INTERFACE half of a
// dual interface, derived from IDispatch.
void CheckInterface(TReport& report, ITypeLib* library, const TTypeLibDesc& expected) {
  const auto& iface = expected.iface;
  ITypeInfo* dispatch = nullptr;
  // For a dual interface the lookup by IID yields the dispatch half, which is why the vtable half
  // has to be fetched from it below.
  if (FAILED(library->GetTypeInfoOfGuid(reinterpret_cast<const ::GUID&>(iface.iid), &dispatch))) {
    report.Difference("interface " + std::string(iface.name) + " not found by its IID");
    return;
  }
  TYPEATTR* attr = nullptr;
  dispatch->GetTypeAttr(&attr);
  report.Expect("interface flag dual", (attr->wTypeFlags & TYPEFLAG_FDUAL) != 0, true);
  dispatch->ReleaseTypeAttr(attr);
  report.Expect("interface name", MemberName(dispatch, MEMBERID_NIL), std::string(iface.name));

  HREFTYPE vtableRef = 0;
  ITypeInfo* vtable = nullptr;
  // Index -1 is the special value that leads from the dispatch half of a dual interface to its
  // vtable half. Without that half there are no members to compare, so the check ends here.
  if (FAILED(dispatch->GetRefTypeOfImplType(-1, &vtableRef)) || FAILED(dispatch->GetRefTypeInfo(vtableRef, &vtable))) {
    report.Difference("interface " + std::string(iface.name) + " has no vtable description");
    dispatch->Release();
    return;
  }
  dispatch->Release();

  HREFTYPE baseRef = 0;
  ITypeInfo* base = nullptr;
  // Implemented type 0 of an interface is its base. A failure here is reported, but the members
  // are still checked.
  if (SUCCEEDED(vtable->GetRefTypeOfImplType(0, &baseRef)) && SUCCEEDED(vtable->GetRefTypeInfo(baseRef, &base))) {
    base->GetTypeAttr(&attr);
    report.Expect("interface derives from IDispatch", SameGuid(attr->guid, nx::platform::IID_IDispatch), true);
    base->ReleaseTypeAttr(attr);
    base->Release();
  } else {
    report.Difference("interface has no base interface");
  }

  vtable->GetTypeAttr(&attr);
  report.Expect("interface kind", static_cast<int>(attr->typekind), static_cast<int>(TKIND_INTERFACE));
  report.Expect("interface flag oleautomation", (attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0, true);
  // The count covers the interface's own functions, not those inherited from IDispatch. The loop
  // below runs over the expected members only, so a surplus member in the library shows up here
  // alone.
  report.Expect("member count", static_cast<long>(attr->cFuncs), static_cast<long>(iface.members.size()));
  vtable->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < iface.members.size(); ++i) CheckMember(report, vtable, i, iface.members[i]);
  vtable->Release();
}

void CheckClass(TReport& report, ITypeLib* library, const TTypeLibDesc& expected) {
  ITypeInfo* coclass = nullptr;
  if (FAILED(library->GetTypeInfoOfGuid(reinterpret_cast<const ::GUID&>(expected.clsid), &coclass))) {
    report.Difference("class " + std::string(expected.className) + " not found by its CLSID");
    return;
  }
  BSTR name = nullptr, doc = nullptr;
  // Both strings start out null, so if the call sets neither, Narrow gives empty texts and
  // SysFreeString has nothing to free.
  coclass->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
  report.Expect("class name", Narrow(name), std::string(expected.className));
  report.Expect("class help string", Narrow(doc), std::string(expected.classHelpString));
  ::SysFreeString(name);
  ::SysFreeString(doc);

  TYPEATTR* attr = nullptr;
  coclass->GetTypeAttr(&attr);
  report.Expect("class kind", static_cast<int>(attr->typekind), static_cast<int>(TKIND_COCLASS));
  report.Expect("class interface count", static_cast<int>(attr->cImplTypes), 1);
  coclass->ReleaseTypeAttr(attr);

  INT flags = 0;
  HREFTYPE ref = 0;
  ITypeInfo* iface = nullptr;
  // The order matters: GetRefTypeOfImplType fills in the reference that GetRefTypeInfo resolves.
  if (SUCCEEDED(coclass->GetImplTypeFlags(0, &flags)) && SUCCEEDED(coclass->GetRefTypeOfImplType(0, &ref)) &&
      SUCCEEDED(coclass->GetRefTypeInfo(ref, &iface))) {
    report.Expect("class default interface flag", (flags & IMPLTYPEFLAG_FDEFAULT) != 0, true);
    // Both halves of a dual interface carry the same IID, so it doesn't matter which one the class
    // refers to.
    iface->GetTypeAttr(&attr);
    report.Expect("class interface is " + std::string(expected.iface.name), SameGuid(attr->guid, expected.iface.iid),
                  true);
    iface->ReleaseTypeAttr(attr);
    iface->Release();
  } else {
    report.Difference("class has no interface");
  }
  coclass->Release();
}

int Check(const std::string& dll, const TTypeLibDesc& expected) {
  TReport report(dll);
  // The command line comes in the ANSI code page.
  std::wstring path(dll.size() + 1, L'\0');
  // Length -1 converts the terminator too, and the returned count includes it: "a.dll" has 5
  // characters, needs a buffer of 6, returns 6 and is cut back to 5. A failed conversion returns 0
  // and leaves the path empty.
  const int length = ::MultiByteToWideChar(CP_ACP, 0, dll.c_str(), -1, path.data(), static_cast<int>(path.size()));
  path.resize(length > 0 ? length - 1 : 0);
  ITypeLib* library = nullptr;
  // REGKIND_NONE loads the library without registering it, so a check leaves the registry as it
  // was.
  const HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) {
    report.Difference("LoadTypeLibEx failed: " + std::to_string(hr));
    return 1;
  }
  TLIBATTR* attr = nullptr;
  library->GetLibAttr(&attr);
  report.Expect("library GUID", SameGuid(attr->guid, expected.libid), true);
  report.Expect("library major version", static_cast<int>(attr->wMajorVerNum), static_cast<int>(expected.majorVersion));
  report.Expect("library minor version", static_cast<int>(attr->wMinorVerNum), static_cast<int>(expected.minorVersion));
  report.Expect("library lcid", static_cast<long>(attr->lcid), static_cast<long>(expected.lcid));
  library->ReleaseTLibAttr(attr);
  const auto [name, helpString] = Documentation(library, -1);
  report.Expect("library name", name, std::string(expected.name));
  report.Expect("library help string", helpString, std::string(expected.helpString));

  // Neither check depends on the outcome of the other, so one run lists the differences of both.
  CheckInterface(report, library, expected);
  CheckClass(report, library, expected);
  library->Release();
  if (report.Differences() == 0)
    std::printf("%s: type library as described, %zu members\n", dll.c_str(), expected.iface.members.size());
  return report.Differences() == 0 ? 0 : 1;
}

// The compiled-in description of the server the DLL's file name names.
const TTypeLibDesc* Described(const std::string& dll) {
  for (const TTypeLibDesc* library : {&nx::hosting::Newsvane_TLB::Library, &nx::hosting::Transmuta_TLB::Library}) {
    const std::string file = std::string(library->name) + ".dll";
    // Only the end of the path is compared, without regard to case, so a directory may precede the
    // file name. The size test comes first because the subtraction would wrap around for a path
    // shorter than the file name.
    if (dll.size() >= file.size() && ::lstrcmpiA(dll.c_str() + dll.size() - file.size(), file.c_str()) == 0)
      return library;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: typelib-check DLL...\n");
    return 2;
  }
  // The status only ever goes from 0 to 1, and the loop carries on after a failure, so each DLL
  // named gets its report and a later success can't hide an earlier difference.
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const TTypeLibDesc* expected = Described(argv[i]);
    if (expected == nullptr) {
      std::printf("%s: not a server of this project\n", argv[i]);
      status = 1;
    } else if (Check(argv[i], *expected) != 0) {
      status = 1;
    }
  }
  return status;
}
