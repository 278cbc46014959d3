#include "hosting/scripthost/ScriptObject.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hosting/scripthost/AutomationError.h"
#include "platform/AutoString.h"

namespace nx::scripthost {

namespace {

// Owns a variant for the length of a call.
struct TVariantHolder {
  VARIANT value;
  TVariantHolder() { VariantInit(&value); }
  ~TVariantHolder() { VariantClear(&value); }
  // A copy would clear the same string or array a second time. The vectors in Invoke are therefore
  // built at full size and do not grow.
  TVariantHolder(const TVariantHolder&) = delete;
  TVariantHolder& operator=(const TVariantHolder&) = delete;
};

std::u16string Utf16(const py::str& text) { return text.cast<std::u16string>(); }

// What the failure codes that come without error information mean.
std::u16string DescriptionOf(HRESULT hr) {
  switch (hr) {
    case DISP_E_MEMBERNOTFOUND: return u"Member not found";
    case DISP_E_UNKNOWNNAME: return u"Unknown name";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch";
    case DISP_E_OVERFLOW: return u"Out of present range";
    case DISP_E_BADPARAMCOUNT: return u"Invalid number of parameters";
    case DISP_E_PARAMNOTFOUND: return u"Parameter not found";
    case DISP_E_NONAMEDARGS: return u"Does not support named arguments";
    default: return u"Automation call failed";
  }
}

// Expects a variant that owns nothing, as VariantInit overwrites without freeing. None stays
// VT_EMPTY, and an int outside 32 bits fails the cast and throws. TByReference has no branch here:
// Invoke unwraps it for a direct argument, so one inside a tuple ends in the type_error.
void ToVariant(const py::handle& value, VARIANT& variant) {
  VariantInit(&variant);
  if (value.is_none()) return;
  if (py::isinstance<TMissing>(value)) {
    variant.vt = VT_ERROR;
    variant.scode = DISP_E_PARAMNOTFOUND;
  } else if (py::isinstance<py::bool_>(value)) {
    // Tested before int because Python's bool is a subclass of int; the other way round True would
    // arrive as VT_I4.
    variant.vt = VT_BOOL;
    variant.boolVal = value.cast<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (py::isinstance<py::int_>(value)) {
    variant.vt = VT_I4;
    variant.lVal = value.cast<std::int32_t>();
  } else if (py::isinstance<py::float_>(value)) {
    variant.vt = VT_R8;
    variant.dblVal = value.cast<double>();
  } else if (py::isinstance<py::str>(value)) {
    // The type is set once the string exists, so a throw while converting leaves an empty variant
    // to clear.
    variant.bstrVal = AllocBstr(Utf16(py::reinterpret_borrow<py::str>(value)));
    variant.vt = VT_BSTR;
  } else if (py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) {
    const auto items = py::reinterpret_borrow<py::sequence>(value);
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
    // Type and array go in before the elements are converted: if an element throws, the variant
    // already owns the array and its holder clears it.
    variant.vt = VT_ARRAY | VT_VARIANT;
    variant.parray = array;
    for (std::size_t i = 0; i < items.size(); ++i) ToVariant(items[i], static_cast<VARIANT*>(array->pvData)[i]);
  } else {
    throw py::type_error("no automation form for " + std::string(py::str(value.get_type())));
  }
}

// An automation date as a datetime in UTC, to the millisecond. Before
// 1899-12-30 the whole days count back and the fraction still forward.
py::object DateTime(double days) {
  const py::module_ datetime = py::module_::import("datetime");
  const double whole = std::trunc(days);
  const long long milliseconds =
      static_cast<long long>(whole) * 86'400'000 + std::llround(std::fabs(days - whole) * 86'400'000);
  const py::object start = datetime.attr("datetime")(1899, 12, 30, 0, 0, 0, 0, datetime.attr("timezone").attr("utc"));
  return start + datetime.attr("timedelta")(0, 0, 0, milliseconds);
}

py::object FromVariant(const VARIANT& variant) {
  switch (variant.vt) {
    case VT_EMPTY: return py::none();
    case VT_BOOL: return py::bool_(variant.boolVal != VARIANT_FALSE);
    case VT_I2: return py::int_(variant.iVal);
    case VT_I4: return py::int_(variant.lVal);
    case VT_BSTR: return py::cast(BstrText(variant.bstrVal));
    case VT_DATE: return DateTime(variant.dblVal);
    case VT_ARRAY | VT_VARIANT: {
      SAFEARRAY* array = variant.parray;
      py::tuple items(array->rgsabound[0].cElements);
      for (std::size_t i = 0; i < items.size(); ++i) items[i] = FromVariant(static_cast<VARIANT*>(array->pvData)[i]);
      return items;
    }
    default: throw py::type_error("unsupported variant type " + std::to_string(variant.vt));
  }
}

}  // namespace

TScriptObject::TScriptObject(IDispatch* object)
    : object_(object), owner_(std::this_thread::get_id()), members_(ReadMembers()) {}

// The last release may talk to a server (a Conn says QUIT and waits for the
// reply), so other Python threads run meanwhile, as during Invoke.
TScriptObject::~TScriptObject() {
  // gil_scoped_release needs the GIL to be held, and the last reference may be dropped by a thread
  // without it.
  if (PyGILState_Check() == 0) {
    object_->Release();
    return;
  }
  py::gil_scoped_release unlocked;
  object_->Release();
}

void TScriptObject::CheckThread() const {
  if (std::this_thread::get_id() != owner_) {
    throw TAutomationError(RPC_E_WRONG_THREAD, u"",
                           u"The application called an interface that was marshalled for a different thread.");
  }
}

std::vector<TScriptObject::TMember> TScriptObject::ReadMembers() const {
  std::vector<TMember> members;
  ITypeInfo* info = nullptr;
  // Without type information the list stays empty, and IsMethod then answers false for every
  // identifier.
  if (Failed(object_->GetTypeInfo(0, 0x0409, &info))) return members;
  TYPEATTR* attr = nullptr;
  if (Succeeded(info->GetTypeAttr(&attr))) {
    for (UINT i = 0; i < attr->cFuncs; ++i) {
      FUNCDESC* desc = nullptr;
      if (Failed(info->GetFuncDesc(i, &desc))) continue;
      BSTR name = nullptr;
      UINT count = 0;
      info->GetNames(desc->memid, &name, 1, &count);
      members.push_back({BstrText(name), desc->memid, desc->invkind,
                         std::vector<VARTYPE>(desc->lprgvtParam, desc->lprgvtParam + desc->cParams), desc->vtReturn});
      SysFreeString(name);
      info->ReleaseFuncDesc(desc);
    }
    info->ReleaseTypeAttr(attr);
  }
  info->Release();
  return members;
}

DISPID TScriptObject::IdOfName(const std::u16string& name) const {
  CheckThread();
  std::u16string copy = name;
  OLECHAR* names[] = {copy.data()};
  DISPID dispid = DISPID_UNKNOWN;
  const HRESULT hr = object_->GetIDsOfNames(GUID_NULL, names, 1, 0x0409, &dispid);
  if (Failed(hr)) throw TAutomationError(hr, u"", DescriptionOf(hr) + u": " + name);
  return dispid;
}

const TScriptObject::TNamedMember* TScriptObject::Named(std::string_view name) const {
  const auto found = named_.find(name);
  return found == named_.end() ? nullptr : &found->second;
}

const TScriptObject::TNamedMember& TScriptObject::Name(const std::u16string& name, std::string_view spelling) {
  const DISPID dispid = IdOfName(name);
  // Map nodes do not move when the map grows, so the returned reference stays valid as further
  // names are added.
  return named_.insert_or_assign(std::string(spelling), TNamedMember{dispid, IsMethod(dispid)}).first->second;
}

bool TScriptObject::IsMethod(DISPID dispid) const {
  return std::any_of(members_.begin(), members_.end(),
                     [&](const TMember& m) { return m.dispid == dispid && m.kind == INVOKE_FUNC; });
}

std::vector<DISPID> TScriptObject::ParameterIds(DISPID dispid, const TNamedArguments& named) const {
  const auto member = std::find_if(members_.begin(), members_.end(),
                                   [&](const TMember& m) { return m.dispid == dispid && m.kind == INVOKE_FUNC; });
  if (member == members_.end()) throw TAutomationError(DISP_E_NONAMEDARGS, u"", DescriptionOf(DISP_E_NONAMEDARGS));
  std::vector<std::u16string> texts{member->name};
  for (const auto& [name, value] : named) texts.push_back(name);
  std::vector<OLECHAR*> names;
  for (auto& text : texts) names.push_back(text.data());
  std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
  const HRESULT hr =
      object_->GetIDsOfNames(GUID_NULL, names.data(), static_cast<UINT>(names.size()), 0x0409, ids.data());
  for (std::size_t i = 1; i < ids.size(); ++i)
    if (ids[i] == DISPID_UNKNOWN) throw TAutomationError(DISP_E_UNKNOWNNAME, u"", DescriptionOf(DISP_E_UNKNOWNNAME) + u": " + texts[i]);
  if (Failed(hr)) throw TAutomationError(hr, u"", DescriptionOf(hr));
  ids.erase(ids.begin());
  return ids;
}

py::object TScriptObject::Invoke(DISPID dispid, WORD flags, const std::vector<py::object>& args,
                                 const TNamedArguments& named) const {
  CheckThread();
  std::vector<DISPID> namedIds = named.empty() ? std::vector<DISPID>() : ParameterIds(dispid, named);
  // The platform passes the named arguments first, then the positional
  // ones last first.
  std::vector<py::object> ordered;
  for (const auto& [name, value] : named) ordered.push_back(value);
  ordered.insert(ordered.end(), args.rbegin(), args.rend());
  std::vector<TVariantHolder> variants(ordered.size());
  std::vector<TVariantHolder> referenced(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    VARIANT& variant = variants[i].value;
    if (py::isinstance<TByReference>(ordered[i])) {
      ToVariant(ordered[i].cast<const TByReference&>().value, referenced[i].value);
      variant.vt = VT_BYREF | VT_VARIANT;
      variant.pvarVal = &referenced[i].value;
    } else {
      ToVariant(ordered[i], variant);
    }
  }
  std::vector<VARIANT> raw(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) raw[i] = variants[i].value;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{raw.data(), namedIds.data(), static_cast<UINT>(raw.size()), static_cast<UINT>(namedIds.size())};
  if (flags & DISPATCH_PROPERTYPUT) params = {raw.data(), &putId, static_cast<UINT>(raw.size()), 1};

  TVariantHolder result;
  EXCEPINFO excepInfo{};
  UINT argErr = UINT(-1);
  HRESULT hr;
  {
    py::gil_scoped_release unlocked;
    hr = object_->Invoke(dispid, GUID_NULL, 0x0409, flags, &params, &result.value, &excepInfo, &argErr);
  }
  if (hr == DISP_E_EXCEPTION) {
    TAutomationError error(excepInfo.scode, BstrText(excepInfo.bstrSource), BstrText(excepInfo.bstrDescription));
    SysFreeString(excepInfo.bstrSource);
    SysFreeString(excepInfo.bstrDescription);
    SysFreeString(excepInfo.bstrHelpFile);
    throw error;
  }
  if (Failed(hr)) {
    // The object names the argument at fault in its own order: the named
    // ones (counted here after the positional ones), then the rest last first.
    std::optional<unsigned> argument;
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW) && argErr < ordered.size())
      argument = static_cast<unsigned>(argErr < named.size() ? args.size() + argErr : ordered.size() - 1 - argErr);
    throw TAutomationError(hr, u"", DescriptionOf(hr), argument);
  }
  return FromVariant(result.value);
}

}  // namespace nx::scripthost
