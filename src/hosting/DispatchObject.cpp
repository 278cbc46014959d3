#include "hosting/DispatchObject.h"

#include <cstring>

#include "hosting/ErrorGuard.h"
#include "hosting/TypeInfo.h"
#include "hosting/VariantConversion.h"
#include "platform/ErrorInfo.h"
#include "platform/ServerTypeInfo.h"

namespace nx::hosting {

namespace {

// GetErrorInfo takes the error object off the thread, so this is done once, straight after the
// failure. The fields are zeroed first and stay so when there is no error object. The strings then
// belong to the caller.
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

// The count starts at zero, so the creator must take the first reference, as TClassFactory does.
// outer is kept without a reference, because it owns this object and a counted pointer back would
// keep both alive.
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
  } else if (iid == IID_IProvideClassInfo) {
    *object = static_cast<IProvideClassInfo*>(&owner_);
    owner_.AddRef();
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

// Deleting owner_ destroys this object too, so the count is returned from a local copy.
ULONG TDispatchObject::TInner::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete &owner_;
  return left;
}

HRESULT TDispatchObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT TDispatchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return GetServerTypeInfo(library_.iface.iid, [this] { return new (std::nothrow) TTypeInfo(library_); }, info);
}

HRESULT TDispatchObject::GetClassInfo(ITypeInfo** info) {
  return GetServerTypeInfo(
      library_.clsid, [this] { return new (std::nothrow) TTypeInfo(library_, TTypeInfo::TDescribes::Class); }, info);
}

HRESULT TDispatchObject::GetIDsOfNames(REFIID iid, OLECHAR** names, UINT count, LCID, DISPID* dispids) {
  if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
  TTypeInfo info(library_);
  return info.GetIDsOfNames(names, count, dispids);
}

// A property's get and put entries can share a dispid, so the flags decide. A put wins over the
// rest; with method and get both set, a method is preferred and the getter is the fallback. A
// method flag alone does not reach a property.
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

  TArguments arranged;
  if (const HRESULT hr = Arrange(*member, *params, arranged, argErr); Failed(hr)) return hr;
  std::vector<TVariant> args;
  if (const HRESULT hr = ConvertArguments(*member, arranged, args, argErr); Failed(hr)) return hr;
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
  TArguments arranged;
  for (std::size_t i = 0; i < member.paramCount; ++i) {
    arranged.positions[i] = static_cast<UINT>(member.paramCount - 1 - i);
    arranged.values[i] = &args[arranged.positions[i]];
  }
  std::vector<TVariant> values;
  if (const HRESULT hr = ConvertArguments(member, arranged, values, nullptr); Failed(hr)) return hr;
  TVariant value;
  if (const HRESULT hr = Run(member, values, value); Failed(hr)) return hr;
  return result ? ValueToVariant(value, StringForm(), *result) : S_OK;
}

HRESULT TDispatchObject::Arrange(const TMemberDesc& member, const DISPPARAMS& params, TArguments& arranged,
                                 UINT* argErr) {
  const auto notFound = [argErr](UINT position) {
    if (argErr) *argErr = position;
    return DISP_E_PARAMNOTFOUND;
  };
  if (params.cNamedArgs > params.cArgs || (params.cNamedArgs > 0 && params.rgdispidNamedArgs == nullptr))
    return E_INVALIDARG;
  // A property's new value is its one argument, named DISPID_PROPERTYPUT.
  if (member.kind == INVOKE_PROPERTYPUT) {
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
    if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
    arranged.values[0] = &params.rgvarg[0];
    return S_OK;
  }
  if (params.cArgs != member.paramCount) return DISP_E_BADPARAMCOUNT;
  const UINT positional = params.cArgs - params.cNamedArgs;
  for (UINT i = 0; i < positional; ++i) {
    arranged.positions[i] = params.cArgs - 1 - i;
    arranged.values[i] = &params.rgvarg[arranged.positions[i]];
  }
  // Every parameter is required, so with the count right each name must
  // take a parameter the positional ones left free, once.
  for (UINT position = 0; position < params.cNamedArgs; ++position) {
    const DISPID index = params.rgdispidNamedArgs[position];
    if (index < static_cast<DISPID>(positional) || index >= static_cast<DISPID>(member.paramCount) ||
        arranged.values[static_cast<std::size_t>(index)] != nullptr)
      return notFound(position);
    arranged.values[static_cast<std::size_t>(index)] = &params.rgvarg[position];
    arranged.positions[static_cast<std::size_t>(index)] = position;
  }
  return S_OK;
}

HRESULT TDispatchObject::ConvertArguments(const TMemberDesc& member, const TArguments& args,
                                          std::vector<TVariant>& values, UINT* argErr) const {
  values.resize(member.paramCount);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const HRESULT hr = ArgumentToValue(*args.values[i], member.params[i].type, StringForm(), values[i]);
    if (Failed(hr)) {
      if (argErr) *argErr = args.positions[i];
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
