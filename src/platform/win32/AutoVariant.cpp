// Variants and arrays are the system's, so a host can read and free them.
#include "platform/AutoVariant.h"

#include "platform/win32/OleAutomationApi.h"

namespace nx::platform {

// Frees nothing, so a variant that already owns a string must go through VariantClear instead.
void VariantInit(VARIANT* value) { ::VariantInit(value); }

HRESULT VariantClear(VARIANT* value) { return ::VariantClear(value); }

// The leading :: reaches the system's function; without it the wrapper would call itself. The
// destination is cleared before the copy, so it must already be initialised.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) { return ::VariantCopy(destination, source); }

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  return ::SafeArrayCreateVector(vt, lowerBound, elements);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) { return ::SafeArrayDestroy(array); }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  return ::SafeArrayGetLBound(array, dimension, bound);
}

// The bound is inclusive: a vector with lower bound 0 and 3 elements gives 2.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  return ::SafeArrayGetUBound(array, dimension, bound);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value) {
  return ::SafeArrayGetElement(array, index, value);
}

}  // namespace nx::platform
