#include "hosting/idlgen/IdlWriter.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace nx::hosting {

namespace {

// The IDL spelling of an automation type.
std::string_view IdlType(VARTYPE type) {
  switch (type) {
    case platform::VT_BSTR:
      return "BSTR";
    case platform::VT_BOOL:
      return "VARIANT_BOOL";
    case platform::VT_I2:
      return "short";
    case platform::VT_I4:
      return "long";
    case platform::VT_VARIANT:
      return "VARIANT";
  }
  throw std::invalid_argument("no IDL type for variant type " + std::to_string(type));
}

// "XXXXXXXX-XXXX-..." without the braces of the registry form.
std::string Uuid(const GUID& guid) {
  const std::string text = platform::GuidToString(guid);
  return text.substr(1, text.size() - 2);
}

std::string Lcid(platform::LCID lcid) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(lcid));
  return text;
}

std::string_view Attribute(INVOKEKIND kind) {
  switch (kind) {
    case platform::INVOKE_PROPERTYGET:
      return ", propget";
    case platform::INVOKE_PROPERTYPUT:
      return ", propput";
    default:
      return "";
  }
}

void WriteMember(std::ostream& out, const TMemberDesc& member) {
  out << "    [id(" << member.dispid << ")" << Attribute(member.kind) << "] HRESULT " << member.name << "(";
  for (std::size_t i = 0; i < member.paramCount; ++i) {
    if (i > 0) out << ", ";
    out << "[in] " << IdlType(member.params[i].type) << " " << member.params[i].name;
  }
  if (member.result != platform::VT_VOID)
    out << (member.paramCount > 0 ? ", " : "") << "[out, retval] " << IdlType(member.result) << "* Value";
  out << ");\n";
}

// What widl needs to know of the base types and interfaces that oaidl.idl
// would declare (local: nothing is marshalled through them); the library
// itself refers to stdole2's IDispatch.
constexpr std::string_view BaseDeclarations = R"(typedef long HRESULT;
typedef unsigned long ULONG;
typedef unsigned int UINT;
typedef unsigned short WORD;
typedef unsigned long LCID;
typedef long DISPID;
typedef unsigned short OLECHAR;
typedef OLECHAR* BSTR;
typedef short VARIANT_BOOL;
typedef struct tagVARIANT {
  unsigned short vt;
  unsigned short reserved[3];
  double value[2];
} VARIANT;
typedef struct tagGUID {
  unsigned long Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
} GUID;

[local, object, uuid(00000000-0000-0000-C000-000000000046)]
interface IUnknown
{
  HRESULT QueryInterface([in] GUID* riid, [out] void** ppvObject);
  ULONG AddRef();
  ULONG Release();
};

[local, object, uuid(00020400-0000-0000-C000-000000000046)]
interface IDispatch : IUnknown
{
  HRESULT GetTypeInfoCount([out] UINT* pctinfo);
  HRESULT GetTypeInfo([in] UINT iTInfo, [in] LCID lcid, [out] IUnknown** ppTInfo);
  HRESULT GetIDsOfNames([in] GUID* riid, [in] OLECHAR** rgszNames, [in] UINT cNames, [in] LCID lcid,
                        [out] DISPID* rgDispId);
  HRESULT Invoke([in] DISPID dispIdMember, [in] GUID* riid, [in] LCID lcid, [in] WORD wFlags,
                 [in] void* pDispParams, [out] VARIANT* pVarResult, [out] void* pExcepInfo,
                 [out] UINT* puArgErr);
};
)";

}  // namespace

void WriteIdl(std::ostream& out, const TTypeLibDesc& library) {
  out << "// The " << library.name << " type library, written by idlgen from the server's compiled-in\n"
      << "// description: do not edit; regenerate with build/bin/idlgen src/hosting/idl.\n\n"
      << BaseDeclarations << "\n"
      << "[\n"
      << "  uuid(" << Uuid(library.libid) << "),\n"
      << "  version(" << library.majorVersion << "." << library.minorVersion << "),\n"
      << "  lcid(" << Lcid(library.lcid) << "),\n"
      << "  helpstring(\"" << library.helpString << "\")\n"
      << "]\n"
      << "library " << library.name << "\n{\n"
      << "  importlib(\"stdole2.tlb\");\n\n";

  const TInterfaceDesc& iface = library.iface;
  out << "  [\n"
      << "    uuid(" << Uuid(iface.iid) << "),\n"
      << "    dual,\n"
      << "    oleautomation\n"
      << "  ]\n"
      << "  interface " << iface.name << " : IDispatch\n  {\n";
  for (const TMemberDesc& member : iface.members) WriteMember(out, member);
  out << "  };\n\n";

  out << "  [\n"
      << "    uuid(" << Uuid(library.clsid) << "),\n"
      << "    helpstring(\"" << library.classHelpString << "\")\n"
      << "  ]\n"
      << "  coclass " << library.className << "\n  {\n"
      << "    [default] interface " << iface.name << ";\n"
      << "  };\n"
      << "};\n";
}

}  // namespace nx::hosting
