#include "hosting/DispatchObject.h"

#include <cstring>

#include "hosting/ErrorGuard.h"
#include "hosting/TypeInfo.h"
#include "hosting/VariantConversion.h"
#include "platform/ErrorInfo.h"

namespace nx::hosting {

namespace {

void FillExcepInfo(EXCEPINFO* excepInfo, HRESULT failure) {
  if (excepInfo == nullptr) return;
  std::memset(excepInfo, 0, sizeof *excepInfo);
  excepInfo->scode = failure;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) == S_OK) {
    info->GetSource(&excepInfo->bstrSource);
    info->GetDescription(&excepInfo->bstrDescription);
    info->GetHelpContext(&excepInfo->dwHelpContext);
    info->Release();
  }
}

}  // namespace

TDispatchObject::TDispatchObject(const TTypeLibDesc& library, TServerCounters& counters, IUnknown* outer)
    : library_(library), counted_(counters), inner_(*this), controlling_(outer ? outer : &inner_) {}

HRESULT TDispatchObject::TInner::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown) {
    *object = this;
    AddRef();
  } else if (iid == IID_IDispatch || iid == owner_.library_.iface.iid) {
    *object = static_cast<IDispatch*>(&owner_);
    owner_.AddRef();
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

ULONG TDispatchObject::TInner::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete &owner_;
  return left;
}

HRESULT TDispatchObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = platform::HostsReadTypeInfo ? 1 : 0;
  return S_OK;
}

HRESULT TDispatchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0 || !platform::HostsReadTypeInfo) return DISP_E_BADINDEX;
  *info = new (std::nothrow) TTypeInfo(library_);
  return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT TDispatchObject::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID, DISPID* dispids) {
  if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  TTypeInfo info(library_);
  return info.GetIDsOfNames(names, count, dispids);
}

const TMemberDesc* TDispatchObject::Select(DISPID dispid, WORD flags) const {
  const TMemberDesc* method = nullptr;
  const TMemberDesc* getter = nullptr;
  const TMemberDesc* putter = nullptr;
  for (const auto& member : library_.iface.members) {
    if (member.dispid != dispid) continue;
    if (member.kind == INVOKE_FUNC) method = &member;
    if (member.kind == INVOKE_PROPERTYGET) getter = &member;
    if (member.kind == INVOKE_PROPERTYPUT) putter = &member;
  }
  if (flags & DISPATCH_PROPERTYPUT) return putter;
  if ((flags & DISPATCH_METHOD) && method) return method;
  if (flags & DISPATCH_PROPERTYGET) return getter;
  return nullptr;
}

HRESULT TDispatchObject::Invoke(DISPID dispid, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr)) return E_INVALIDARG;
  if (result) VariantInit(result);
  const TMemberDesc* member = Select(dispid, flags);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;

  // A property's new value is the one named argument; nothing else is named.
  if (member->kind == INVOKE_PROPERTYPUT) {
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTFOUND;
  } else if (params->cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }
  if (params->cArgs != member->paramCount) return DISP_E_BADPARAMCOUNT;

  // Arguments arrive last first.
  std::vector<TVariant> args(member->paramCount);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const UINT position = params->cArgs - 1 - static_cast<UINT>(i);
    const HRESULT hr = ArgumentToValue(params->rgvarg[position], member->params[i].type, args[i]);
    if (Failed(hr)) {
      if (argErr) *argErr = position;
      return hr;
    }
  }

  const std::size_t index = static_cast<std::size_t>(member - library_.iface.members.data());
  TVariant value;
  const HRESULT hr = GuardedCall(library_, [&] { value = CallMember(index, args); });
  if (Failed(hr)) {
    FillExcepInfo(excepInfo, hr);
    return DISP_E_EXCEPTION;
  }
  if (result && member->result != VT_VOID) return ValueToVariant(value, *result);
  return S_OK;
}

}  // namespace nx::hosting
