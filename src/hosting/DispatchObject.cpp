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

TDispatchObject::TDispatchObject(const TTypeLibDesc& library, const TSlot* dualVtable, TServerCounters& counters,
                                 IUnknown* outer)
    : library_(library),
      counted_(counters),
      inner_(*this),
      controlling_(outer ? outer : &inner_),
      dual_{dualVtable, this} {}

HRESULT TDispatchObject::TInner::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown) {
    *object = this;
    AddRef();
  } else if (iid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(&owner_);
    owner_.AddRef();
  } else if (iid == owner_.library_.iface.iid) {
    *object = &owner_.dual_;
    owner_.AddRef();
  } else if (iid == IID_ISupportErrorInfo) {
    *object = static_cast<ISupportErrorInfo*>(&owner_);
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

  std::vector<TVariant> args;
  if (const HRESULT hr = ConvertArguments(*member, params->rgvarg, args, argErr); Failed(hr)) return hr;
  TVariant value;
  if (const HRESULT hr = Run(*member, args, value); Failed(hr)) {
    FillExcepInfo(excepInfo, hr);
    return DISP_E_EXCEPTION;
  }
  if (result && member->result != VT_VOID) return ValueToVariant(value, StringForm(), *result);
  return S_OK;
}

HRESULT TDispatchObject::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == library_.iface.iid ? S_OK : S_FALSE;
}

HRESULT TDispatchObject::CallFromVtable(std::size_t index, const VARIANT* args, VARIANT* result) {
  const TMemberDesc& member = library_.iface.members[index];
  std::vector<TVariant> values;
  if (const HRESULT hr = ConvertArguments(member, args, values, nullptr); Failed(hr)) return hr;
  TVariant value;
  if (const HRESULT hr = Run(member, values, value); Failed(hr)) return hr;
  return result ? ValueToVariant(value, StringForm(), *result) : S_OK;
}

HRESULT TDispatchObject::ConvertArguments(const TMemberDesc& member, const VARIANT* args,
                                          std::vector<TVariant>& values, UINT* argErr) const {
  values.resize(member.paramCount);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const UINT position = static_cast<UINT>(member.paramCount - 1 - i);
    const HRESULT hr = ArgumentToValue(args[position], member.params[i].type, StringForm(), values[i]);
    if (Failed(hr)) {
      if (argErr) *argErr = position;
      return hr;
    }
  }
  return S_OK;
}

HRESULT TDispatchObject::Run(const TMemberDesc& member, const std::vector<TVariant>& args, TVariant& value) {
  const std::size_t index = static_cast<std::size_t>(&member - library_.iface.members.data());
  return GuardedCall(library_, [&] { value = CallMember(index, args); }, StringForm());
}

}  // namespace nx::hosting
