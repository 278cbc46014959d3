#pragma once

#include "platform/AutoTypes.h"
#include "platform/AutoVariant.h"
#include "platform/GuidText.h"

// The automation interfaces, as abstract classes whose pure virtual functions
// give the vtable layout of the Windows ones (one pointer per slot, in order).
namespace nx::platform {

class ITypeInfo;

class IUnknown {
 public:
  virtual HRESULT NX_STDCALL QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG NX_STDCALL AddRef() = 0;
  virtual ULONG NX_STDCALL Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT NX_STDCALL GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT NX_STDCALL GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID lcid,
                                DISPID* dispids) = 0;
  virtual HRESULT NX_STDCALL Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT NX_STDCALL LockServer(int lock) = 0;

 protected:
  ~IClassFactory() = default;
};

class IErrorInfo : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL GetGUID(GUID* guid) = 0;
  virtual HRESULT NX_STDCALL GetSource(BSTR* source) = 0;
  virtual HRESULT NX_STDCALL GetDescription(BSTR* description) = 0;
  virtual HRESULT NX_STDCALL GetHelpFile(BSTR* helpFile) = 0;
  virtual HRESULT NX_STDCALL GetHelpContext(DWORD* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

class ICreateErrorInfo : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL SetGUID(REFIID guid) = 0;
  virtual HRESULT NX_STDCALL SetSource(const OLECHAR* source) = 0;
  virtual HRESULT NX_STDCALL SetDescription(const OLECHAR* description) = 0;
  virtual HRESULT NX_STDCALL SetHelpFile(const OLECHAR* helpFile) = 0;
  virtual HRESULT NX_STDCALL SetHelpContext(DWORD helpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

// Tells a caller whether an interface sets error information on failure.
class ISupportErrorInfo : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL InterfaceSupportsErrorInfo(REFIID iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

enum INVOKEKIND : int { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4 };

// What a type description tells about the interface as a whole.
struct TYPEATTR {
  GUID guid;
  LCID lcid;
  WORD cFuncs;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
};

// One member as a script host sees it: dispatch identifier, kind, the types
// of its parameters (without the result parameter) and of its result.
struct FUNCDESC {
  MEMBERID memid;
  INVOKEKIND invkind;
  SHORT cParams;
  const VARTYPE* lprgvtParam;
  VARTYPE vtReturn;
};

// The part of the type-description interface that a script host uses to learn
// the members of an object: the interface's attributes, its members by index,
// their names (the member's first, then its parameters') and documentation.
class ITypeInfo : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL GetTypeAttr(TYPEATTR** attr) = 0;
  virtual HRESULT NX_STDCALL GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
  virtual HRESULT NX_STDCALL GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) = 0;
  virtual HRESULT NX_STDCALL GetIDsOfNames(OLECHAR** names, UINT count, MEMBERID* memids) = 0;
  virtual HRESULT NX_STDCALL GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString,
                                   DWORD* helpContext, BSTR* helpFile) = 0;
  virtual void NX_STDCALL ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual void NX_STDCALL ReleaseFuncDesc(FUNCDESC* desc) = 0;

 protected:
  ~ITypeInfo() = default;
};

// Hands a host the type information of the object's class (the coclass),
// from which it finds the default interface.
class IProvideClassInfo : public IUnknown {
 public:
  virtual HRESULT NX_STDCALL GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

constexpr IID IID_IUnknown = ParseGuid("00000000-0000-0000-C000-000000000046");
constexpr IID IID_IClassFactory = ParseGuid("00000001-0000-0000-C000-000000000046");
constexpr IID IID_IDispatch = ParseGuid("00020400-0000-0000-C000-000000000046");
constexpr IID IID_ITypeInfo = ParseGuid("00020401-0000-0000-C000-000000000046");
constexpr IID IID_IErrorInfo = ParseGuid("1CF2B120-547D-101B-8E65-08002B2BD119");
constexpr IID IID_ICreateErrorInfo = ParseGuid("22F03340-547D-101B-8E65-08002B2BD119");
constexpr IID IID_ISupportErrorInfo = ParseGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");
constexpr IID IID_IProvideClassInfo = ParseGuid("B196B283-BAB4-101A-B69C-00AA00341D07");
// The universal marshaler named as proxy of automation-compatible interfaces.
constexpr CLSID CLSID_PSOAInterface = ParseGuid("00020424-0000-0000-C000-000000000046");

// The exports of an in-process server.
using DllGetClassObjectProc = HRESULT(NX_STDCALL*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowProc = HRESULT(NX_STDCALL*)();
using DllRegisterServerProc = HRESULT(NX_STDCALL*)();

}  // namespace nx::platform
