#pragma once

#include "platform/AutoTypes.h"

namespace nx::platform {

class IUnknown;
class IDispatch;
struct SAFEARRAY;

// The automation variant: a type tag and a value, laid out as on 64-bit
// Windows (8 bytes of tag and reserved words, a 16-byte value union).
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    std::int64_t llVal;
    LONG lVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    VARIANT* pvarVal;
    void* byref;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record;
  };
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// A one-dimensional array with a lower bound; only arrays of variants are made here.
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// Arguments of IDispatch::Invoke: positional arguments in reverse order,
// then named ones with their dispatch identifiers.
struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// What Invoke reports with DISP_E_EXCEPTION.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

void VariantInit(VARIANT* value);
// Frees what the variant holds (string, array, interface) and makes it empty.
HRESULT VariantClear(VARIANT* value);
// Deep copy into an initialised or empty destination.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
// A copy of the element at index (counted from the lower bound).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value);

}  // namespace nx::platform
