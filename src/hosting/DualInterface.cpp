#include "hosting/DualInterface.h"

#include "hosting/DispatchObject.h"

namespace nx::hosting {

HRESULT NX_STDCALL DualQueryInterface(TDualFace* self, REFIID iid, void** object) {
  return self->owner->QueryInterface(iid, object);
}

ULONG NX_STDCALL DualAddRef(TDualFace* self) { return self->owner->AddRef(); }

ULONG NX_STDCALL DualRelease(TDualFace* self) { return self->owner->Release(); }

HRESULT NX_STDCALL DualGetTypeInfoCount(TDualFace* self, UINT* count) { return self->owner->GetTypeInfoCount(count); }

HRESULT NX_STDCALL DualGetTypeInfo(TDualFace* self, UINT index, LCID lcid, ITypeInfo** info) {
  return self->owner->GetTypeInfo(index, lcid, info);
}

HRESULT NX_STDCALL DualGetIDsOfNames(TDualFace* self, REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* dispids) {
  return self->owner->GetIDsOfNames(iid, names, count, lcid, dispids);
}

HRESULT NX_STDCALL DualInvoke(TDualFace* self, DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  return self->owner->Invoke(dispid, iid, lcid, flags, params, result, excepInfo, argErr);
}

}  // namespace nx::hosting
