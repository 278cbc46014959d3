// typeinfo-walk: creates each registered server's object by ProgID and reads
// its members the way PowerShell's COM adapter does (IDispatch::GetTypeInfo,
// GetTypeAttr, GetFuncDesc, GetNames, GetDocumentation, GetContainingTypeLib,
// then IProvideClassInfo for the class), comparing what it finds with the
// compiled-in member table; then calls a method with its argument named, as
// C# and VB.NET late binding do. Prints each difference; exits 1 on any.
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
#include <ocidl.h>

namespace {

using nx::hosting::TMemberDesc;
using nx::hosting::TTypeLibDesc;

class TReport {
 public:
  explicit TReport(std::string_view server) : server_(server) {}

  template <typename Value, typename Expected>
  void Expect(const std::string& what, const Value& found, const Expected& expected) {
    if (found == expected) return;
    Difference(what + ": " + Text(found) + ", expected " + Text(expected));
  }
  void Difference(const std::string& text) {
    std::printf("%s: %s\n", server_.c_str(), text.c_str());
    ++differences_;
  }
  int Differences() const { return differences_; }

 private:
  template <typename T>
  static std::string Text(const T& value) {
    if constexpr (std::is_convertible_v<T, std::string_view>) return "\"" + std::string(value) + "\"";
    else return std::to_string(value);
  }

  std::string server_;
  int differences_ = 0;
};

// Names are ASCII.
std::string Narrow(BSTR text) {
  std::string narrow;
  for (UINT i = 0; text != nullptr && i < ::SysStringLen(text); ++i)
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

std::wstring Wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

bool SameGuid(const ::GUID& found, const nx::platform::GUID& expected) {
  static_assert(sizeof found == sizeof expected);
  return std::memcmp(&found, &expected, sizeof found) == 0;
}

std::string Name(ITypeInfo* info, MEMBERID memid) {
  BSTR name = nullptr;
  if (FAILED(info->GetDocumentation(memid, &name, nullptr, nullptr, nullptr))) return {};
  std::string result = Narrow(name);
  ::SysFreeString(name);
  return result;
}

// One member as the adapter lists it from the dispatch side: a property's
// reader and writer are separate function descriptions, the result is the
// function's type (VT_VOID for none) and the parameters exclude it.
void CheckMember(TReport& report, ITypeInfo* info, const FUNCDESC& desc, const TMemberDesc& member) {
  const std::string where = std::string(member.name) + " (dispid " + std::to_string(member.dispid) + ", kind " +
                            std::to_string(member.kind) + ")";
  report.Expect(where + " dispid", static_cast<long>(desc.memid), static_cast<long>(member.dispid));
  report.Expect(where + " kind", static_cast<int>(desc.invkind), static_cast<int>(member.kind));
  report.Expect(where + " name", Name(info, desc.memid), std::string(member.name));
  report.Expect(where + " parameters", static_cast<int>(desc.cParams), static_cast<int>(member.paramCount));
  report.Expect(where + " result", static_cast<int>(desc.elemdescFunc.tdesc.vt), static_cast<int>(member.result));
  if (desc.cParams != static_cast<SHORT>(member.paramCount)) return;
  for (std::size_t i = 0; i < member.paramCount; ++i)
    report.Expect(where + " parameter " + std::to_string(i + 1) + " type",
                  static_cast<int>(desc.lprgelemdescParam[i].tdesc.vt), static_cast<int>(member.params[i].type));
  // What the adapter prints as the signature: the member's name, then its parameters'.
  if (member.kind == nx::platform::INVOKE_PROPERTYPUT) return;
  BSTR names[1 + nx::hosting::MaxParams] = {};
  UINT count = 0;
  if (FAILED(info->GetNames(desc.memid, names, 1 + desc.cParams, &count))) {
    report.Difference(where + ": GetNames failed");
    return;
  }
  report.Expect(where + " names", static_cast<int>(count), static_cast<int>(1 + member.paramCount));
  for (UINT n = 0; n < count; ++n) {
    if (n > 0 && n <= member.paramCount)
      report.Expect(where + " parameter " + std::to_string(n) + " name", Narrow(names[n]),
                    std::string(member.params[n - 1].name));
    ::SysFreeString(names[n]);
  }
}

// The interface from IDispatch::GetTypeInfo: the dispatch side of the dual
// interface, the seven IUnknown and IDispatch methods restricted, then the
// members in table order.
void CheckInterface(TReport& report, IDispatch* object, const TTypeLibDesc& expected) {
  UINT count = 0;
  report.Expect("GetTypeInfoCount", SUCCEEDED(object->GetTypeInfoCount(&count)) ? static_cast<int>(count) : -1, 1);
  ITypeInfo* info = nullptr;
  report.Expect("GetTypeInfo(1)", object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || info == nullptr) {
    report.Difference("GetTypeInfo(0) failed");
    return;
  }
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  report.Expect("interface IID", SameGuid(attr->guid, expected.iface.iid), true);
  report.Expect("interface kind", static_cast<int>(attr->typekind), static_cast<int>(TKIND_DISPATCH));
  report.Expect("interface flag dual", (attr->wTypeFlags & TYPEFLAG_FDUAL) != 0, true);
  report.Expect("interface name", Name(info, MEMBERID_NIL), std::string(expected.iface.name));
  std::size_t listed = 0;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc))) {
      report.Difference("GetFuncDesc(" + std::to_string(i) + ") failed");
      continue;
    }
    if ((desc->wFuncFlags & FUNCFLAG_FRESTRICTED) == 0) {
      if (listed < expected.iface.members.size()) CheckMember(report, info, *desc, expected.iface.members[listed]);
      ++listed;
    }
    info->ReleaseFuncDesc(desc);
  }
  report.Expect("members listed", listed, expected.iface.members.size());
  info->ReleaseTypeAttr(attr);

  // The adapter names the type after its library.
  ITypeLib* library = nullptr;
  UINT index = 0;
  if (SUCCEEDED(info->GetContainingTypeLib(&library, &index))) {
    BSTR name = nullptr;
    library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    report.Expect("library name", Narrow(name), std::string(expected.name));
    ::SysFreeString(name);
    TLIBATTR* libAttr = nullptr;
    library->GetLibAttr(&libAttr);
    report.Expect("library GUID", SameGuid(libAttr->guid, expected.libid), true);
    library->ReleaseTLibAttr(libAttr);
    library->Release();
  } else {
    report.Difference("GetContainingTypeLib failed");
  }

  // The library is loaded once: asking again hands out the same description.
  ITypeInfo* again = nullptr;
  if (SUCCEEDED(object->GetTypeInfo(0, 0, &again))) {
    report.Expect("GetTypeInfo gives the same description again", again == info, true);
    again->Release();
  }
  info->Release();
}

void CheckClass(TReport& report, IDispatch* object, const TTypeLibDesc& expected) {
  IProvideClassInfo* provider = nullptr;
  if (FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider)))) {
    report.Difference("no IProvideClassInfo");
    return;
  }
  ITypeInfo* coclass = nullptr;
  if (FAILED(provider->GetClassInfo(&coclass))) {
    report.Difference("GetClassInfo failed");
    provider->Release();
    return;
  }
  TYPEATTR* attr = nullptr;
  coclass->GetTypeAttr(&attr);
  report.Expect("class CLSID", SameGuid(attr->guid, expected.clsid), true);
  report.Expect("class kind", static_cast<int>(attr->typekind), static_cast<int>(TKIND_COCLASS));
  coclass->ReleaseTypeAttr(attr);
  report.Expect("class name", Name(coclass, MEMBERID_NIL), std::string(expected.className));
  HREFTYPE ref = 0;
  ITypeInfo* iface = nullptr;
  if (SUCCEEDED(coclass->GetRefTypeOfImplType(0, &ref)) && SUCCEEDED(coclass->GetRefTypeInfo(ref, &iface))) {
    iface->GetTypeAttr(&attr);
    report.Expect("class default interface", SameGuid(attr->guid, expected.iface.iid), true);
    iface->ReleaseTypeAttr(attr);
    iface->Release();
  } else {
    report.Difference("class has no interface");
  }
  coclass->Release();
  provider->Release();
}

// GetIDsOfNames of a method and its parameter, then Invoke with the argument
// named; an unknown parameter name and a parameter index that is none.
void CheckNamedArgument(TReport& report, IDispatch* object) {
  std::wstring method = L"HTMLEncode", param = L"strIn", unknown = L"strOut";
  LPOLESTR names[] = {method.data(), param.data()};
  DISPID ids[2] = {};
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 2, 0, ids))) {
    report.Difference("GetIDsOfNames(HTMLEncode, strIn) failed");
    return;
  }
  report.Expect("strIn's dispid", static_cast<long>(ids[1]), 0L);
  VARIANT arg, result;
  ::VariantInit(&result);
  arg.vt = VT_BSTR;
  arg.bstrVal = ::SysAllocString(L"a<b");
  DISPPARAMS params{&arg, &ids[1], 1, 1};
  UINT argErr = 99;
  report.Expect("Invoke with strIn named", object->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                                                          nullptr, &argErr),
                S_OK);
  report.Expect("named argument's result", result.vt == VT_BSTR ? Narrow(result.bstrVal) : "", std::string("a&lt;b"));
  ::VariantClear(&result);
  DISPID wrong = 3;
  params.rgdispidNamedArgs = &wrong;
  report.Expect("Invoke with a name that is no parameter",
                object->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr),
                DISP_E_PARAMNOTFOUND);
  report.Expect("its position", static_cast<long>(argErr), 0L);
  names[1] = unknown.data();
  report.Expect("GetIDsOfNames of an unknown parameter", object->GetIDsOfNames(IID_NULL, names, 2, 0, ids),
                DISP_E_UNKNOWNNAME);
  ::VariantClear(&arg);
}

int Walk(const TTypeLibDesc& expected) {
  const std::string progid = expected.ProgID();
  TReport report(progid);
  CLSID clsid;
  IDispatch* object = nullptr;
  if (FAILED(::CLSIDFromProgID(Wide(progid).c_str(), &clsid)) ||
      FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&object)))) {
    report.Difference("cannot be created");
    return 1;
  }
  CheckInterface(report, object, expected);
  CheckClass(report, object, expected);
  if (&expected == &nx::hosting::Transmuta_TLB::Library) CheckNamedArgument(report, object);
  object->Release();
  if (report.Differences() == 0)
    std::printf("%s: type information as described, %zu members\n", progid.c_str(), expected.iface.members.size());
  return report.Differences() == 0 ? 0 : 1;
}

}  // namespace

int main() {
  ::CoInitialize(nullptr);
  int status = 0;
  for (const TTypeLibDesc* library : {&nx::hosting::Newsvane_TLB::Library, &nx::hosting::Transmuta_TLB::Library})
    status |= Walk(*library);
  // With every object released the servers can unload, letting go of their
  // type libraries: a later object loads its description again.
  ::CoFreeUnusedLibrariesEx(0, 0);
  for (const wchar_t* dll : {L"Newsvane.dll", L"Transmuta.dll"}) {
    if (::GetModuleHandleW(dll) != nullptr) {
      std::printf("%ls: still loaded after every object was released\n", dll);
      status = 1;
    }
  }
  status |= Walk(nx::hosting::Transmuta_TLB::Library);
  ::CoUninitialize();
  return status;
}
