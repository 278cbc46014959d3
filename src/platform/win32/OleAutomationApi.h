#pragma once

#include "platform/AutoInterfaces.h"
#include "platform/AutoVariant.h"

namespace nx::platform {

// The system's ITypeLib, up to the one method the servers call. The
// ITypeInfo it hands out is the system's too, passed on to hosts untouched.
// (Declared outside any unnamed namespace: the compiler would otherwise take
// the pure functions for the only ones and never call the system's.)
class ITypeLib : public IUnknown {
 public:
  virtual UINT NX_STDCALL GetTypeInfoCount() = 0;
  virtual HRESULT NX_STDCALL GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT NX_STDCALL GetTypeInfoType(UINT index, int* kind) = 0;
  virtual HRESULT NX_STDCALL GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** info) = 0;

 protected:
  ~ITypeLib() = default;
};

}  // namespace nx::platform

// The system's automation functions (oleaut32), declared in terms of the
// platform's own types, whose sizes and layouts are the system's: the
// functions of this folder hand them through unchanged.
extern "C" {
__declspec(dllimport) nx::platform::BSTR NX_STDCALL SysAllocStringLen(const nx::platform::OLECHAR* text,
                                                          nx::platform::UINT length);
__declspec(dllimport) void NX_STDCALL SysFreeString(nx::platform::BSTR text);
__declspec(dllimport) nx::platform::UINT NX_STDCALL SysStringLen(nx::platform::BSTR text);

__declspec(dllimport) void NX_STDCALL VariantInit(nx::platform::VARIANT* value);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL VariantClear(nx::platform::VARIANT* value);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL VariantCopy(nx::platform::VARIANT* destination,
                                                       const nx::platform::VARIANT* source);

__declspec(dllimport) nx::platform::SAFEARRAY* NX_STDCALL SafeArrayCreateVector(nx::platform::VARTYPE vt,
                                                                    nx::platform::LONG lowerBound,
                                                                    nx::platform::ULONG elements);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL SafeArrayDestroy(nx::platform::SAFEARRAY* array);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL SafeArrayGetLBound(nx::platform::SAFEARRAY* array,
                                                              nx::platform::UINT dimension,
                                                              nx::platform::LONG* bound);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL SafeArrayGetUBound(nx::platform::SAFEARRAY* array,
                                                              nx::platform::UINT dimension,
                                                              nx::platform::LONG* bound);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL SafeArrayGetElement(nx::platform::SAFEARRAY* array,
                                                               const nx::platform::LONG* index, void* value);

__declspec(dllimport) nx::platform::HRESULT NX_STDCALL LoadTypeLibEx(const nx::platform::OLECHAR* file, int regkind,
                                                                    nx::platform::ITypeLib** library);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL RegisterTypeLib(nx::platform::ITypeLib* library,
                                                           const nx::platform::OLECHAR* fullPath,
                                                           const nx::platform::OLECHAR* helpDir);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL UnRegisterTypeLib(const nx::platform::GUID& libid,
                                                             nx::platform::WORD majorVersion,
                                                             nx::platform::WORD minorVersion,
                                                             nx::platform::LCID lcid, int syskind);

__declspec(dllimport) nx::platform::HRESULT NX_STDCALL CreateErrorInfo(nx::platform::ICreateErrorInfo** info);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL SetErrorInfo(nx::platform::DWORD reserved,
                                                        nx::platform::IErrorInfo* info);
__declspec(dllimport) nx::platform::HRESULT NX_STDCALL GetErrorInfo(nx::platform::DWORD reserved,
                                                        nx::platform::IErrorInfo** info);
}
