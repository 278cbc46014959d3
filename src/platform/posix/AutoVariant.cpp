/*
 * Copies, clears and indexes tagged VARIANT values and one-dimensional arrays of them. VariantCopy
 * and VariantClear go through the array functions and back, so nested arrays are duplicated and
 * released in depth. A value tagged VT_BYREF only borrows what it points to; other values own
 * their string, array or interface reference. Clearing acts on the tag it finds, so a VARIANT must
 * be initialized before its first clear or its first use as a copy's destination.
 */
#include "platform/AutoVariant.h"

#include <cstdlib>
#include <new>

#include "platform/AutoInterfaces.h"
#include "platform/AutoString.h"

namespace nx::platform {

namespace {

VARIANT* Elements(SAFEARRAY* array) { return static_cast<VARIANT*>(array->pvData); }

// Position of index in the array's data, or -1 when it is out of bounds.
long long Offset(SAFEARRAY* array, LONG index) {
  // Computed in long long so that extreme bounds do not wrap. With lower bound 2 and 3 elements,
  // index 4 gives offset 2, while index 5 gives 3 and is refused.
  const long long offset = static_cast<long long>(index) - array->rgsabound[0].lLbound;
  return offset >= 0 && offset < array->rgsabound[0].cElements ? offset : -1;
}

}  // namespace

void VariantInit(VARIANT* value) {
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->record = {nullptr, nullptr};
}

HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  if ((value->vt & VT_BYREF) == 0) {
    if (value->vt & VT_ARRAY) {
      SafeArrayDestroy(value->parray);
    } else if (value->vt == VT_BSTR) {
      SysFreeString(value->bstrVal);
    } else if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal) {
      value->punkVal->Release();
    }
  }
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (destination == source) return S_OK;
  // The old content goes first. The plain assignment that follows makes both values share
  // pointers, so each branch below must replace the shared pointer, add a reference, or reset the
  // destination without freeing what still belongs to the source.
  VariantClear(destination);
  *destination = *source;
  if (source->vt & VT_BYREF) return S_OK;
  if (source->vt == (VT_ARRAY | VT_VARIANT)) {
    SAFEARRAY* from = source->parray;
    SAFEARRAY* copy =
        SafeArrayCreateVector(VT_VARIANT, from->rgsabound[0].lLbound, from->rgsabound[0].cElements);
    if (copy == nullptr) return VariantInit(destination), E_OUTOFMEMORY;
    for (ULONG i = 0; i < from->rgsabound[0].cElements; ++i) {
      const HRESULT hr = VariantCopy(&Elements(copy)[i], &Elements(from)[i]);
      // A half-filled copy can be destroyed because its remaining elements are still VT_EMPTY from
      // creation.
      if (Failed(hr)) return SafeArrayDestroy(copy), VariantInit(destination), hr;
    }
    destination->parray = copy;
  } else if (source->vt & VT_ARRAY) {
    // Only arrays of VARIANT can be duplicated; the reset drops the shared pointer without
    // releasing it.
    return VariantInit(destination), DISP_E_BADVARTYPE;
  } else if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
    destination->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (destination->bstrVal == nullptr) return VariantInit(destination), E_OUTOFMEMORY;
  } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
    source->punkVal->AddRef();
  }
  return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  if (vt != VT_VARIANT) return nullptr;
  auto* array = new (std::nothrow) SAFEARRAY{};
  if (array == nullptr) return nullptr;
  array->cDims = 1;
  array->fFeatures = FADF_VARIANT | FADF_HAVEVARTYPE;
  array->cbElements = sizeof(VARIANT);
  array->rgsabound[0] = {elements, lowerBound};
  // At least one slot is requested, because calloc may return null for zero elements and that
  // would look like lack of memory.
  array->pvData = std::calloc(elements == 0 ? 1 : elements, sizeof(VARIANT));
  if (array->pvData == nullptr) {
    delete array;
    return nullptr;
  }
  for (ULONG i = 0; i < elements; ++i) VariantInit(&Elements(array)[i]);
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) VariantClear(&Elements(array)[i]);
  std::free(array->pvData);
  delete array;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

// The bound is inclusive: lower bound 0 with 3 elements gives 2, and with no elements gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = static_cast<LONG>(array->rgsabound[0].lLbound +
                             static_cast<long long>(array->rgsabound[0].cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value) {
  if (array == nullptr || index == nullptr || value == nullptr) return E_INVALIDARG;
  const long long offset = Offset(array, *index);
  if (offset < 0) return DISP_E_BADINDEX;
  auto* out = static_cast<VARIANT*>(value);
  // The output is treated as raw storage: an earlier value in it is overwritten, not released.
  VariantInit(out);
  return VariantCopy(out, &Elements(array)[offset]);
}

}  // namespace nx::platform
