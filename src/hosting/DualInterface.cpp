#include "hosting/DualInterface.h"

#include "hosting/DispatchObject.h"

namespace nx::hosting {

HRESULT DualQueryInterface(TDualFace* self, REFIID iid, void** object) {
  return self->owner->QueryInterface(iid, object);
}

ULONG DualAddRef(TDualFace* self) { return self->owner->AddRef(); }

ULONG DualRelease(TDualFace* self) { return self->owner->Release(); }

HRESULT DualGetTypeInfoCount(TDualFace* self, UINT* count) { return self->owner->GetTypeInfoCount(count); }

HRESULT DualGetTypeInfo(TDualFace* self, UINT index, LCID lcid, ITypeInfo** info) {
  return self->owner->GetTypeInfo(index, lcid, info);
}

HRESULT DualGetIDsOfNames(TDualFace* self, REFIID iid, OLECHAR** names, UINT count, LCID lcid, DISPID* dispids) {
  return self->owner->GetIDsOfNames(iid, names, count, lcid, dispids);
}

HRESULT DualInvoke(TDualFace* self, DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  return self->owner->Invoke(dispid, iid, lcid, flags, params, result, excepInfo, argErr);
}

}  // namespace nx::hosting
