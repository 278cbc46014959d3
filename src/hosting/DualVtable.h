#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <typeinfo>
#include <utility>

#include "hosting/DispatchObject.h"
#include "hosting/DualInterface.h"

namespace nx::hosting {

namespace dual_detail {

// How a value of an automation type crosses a vtable slot: as an argument
// (In, wrapped into a variant that borrows it) and as the [out, retval]
// result (Out, taken from the variant the call produced, which hands it over).
template <VARTYPE Type>
struct TNative;
template <>
struct TNative<VT_BSTR> {
  using In = BSTR;
  using Out = BSTR;
  static void Wrap(VARIANT& v, BSTR value) { v.vt = VT_BSTR, v.bstrVal = value; }
  static BSTR Unwrap(const VARIANT& v) { return v.bstrVal; }
};
template <>
struct TNative<VT_BOOL> {
  using In = VARIANT_BOOL;
  using Out = VARIANT_BOOL;
  static void Wrap(VARIANT& v, VARIANT_BOOL value) { v.vt = VT_BOOL, v.boolVal = value; }
  static VARIANT_BOOL Unwrap(const VARIANT& v) { return v.boolVal; }
};
template <>
struct TNative<VT_I2> {
  using In = SHORT;
  using Out = SHORT;
  static void Wrap(VARIANT& v, SHORT value) { v.vt = VT_I2, v.iVal = value; }
  static SHORT Unwrap(const VARIANT& v) { return v.iVal; }
};
template <>
struct TNative<VT_I4> {
  using In = LONG;
  using Out = LONG;
  static void Wrap(VARIANT& v, LONG value) { v.vt = VT_I4, v.lVal = value; }
  static LONG Unwrap(const VARIANT& v) { return v.lVal; }
};
// Results only: no member takes a variant argument.
template <>
struct TNative<VT_VARIANT> {
  using Out = VARIANT;
  static VARIANT Unwrap(const VARIANT& v) { return v; }
};

template <VARTYPE Type>
VARIANT Wrapped(typename TNative<Type>::In value) {
  VARIANT v;
  VariantInit(&v);
  TNative<Type>::Wrap(v, value);
  return v;
}

// The slot of member I of the table: it wraps its arguments into variants,
// last first as Invoke gets them, and makes the same call as Invoke. Slots
// take the calling convention of interface methods.
template <const auto& Members, std::size_t I>
struct TMemberSlot {
  static constexpr const TMemberDesc& member = Members[I];

  template <std::size_t... P>
  static TSlot Make(std::index_sequence<P...>) {
    using Result = TNative<member.result>;
    if constexpr (member.result == VT_VOID) {
      HRESULT(NX_STDCALL * slot)(TDualFace*, typename TNative<member.params[P].type>::In...) =
          [](TDualFace* self, typename TNative<member.params[P].type>::In... args) NX_STDCALL {
            std::array<VARIANT, sizeof...(P)> given{Wrapped<member.params[P].type>(args)...};
            std::reverse(given.begin(), given.end());
            return self->owner->CallFromVtable(I, given.data(), nullptr);
          };
      return reinterpret_cast<TSlot>(slot);
    } else {
      HRESULT(NX_STDCALL * slot)(TDualFace*, typename TNative<member.params[P].type>::In..., typename Result::Out*) =
          [](TDualFace* self, typename TNative<member.params[P].type>::In... args,
             typename Result::Out* out) NX_STDCALL {
            if (out == nullptr) return E_POINTER;
            *out = {};
            std::array<VARIANT, sizeof...(P)> given{Wrapped<member.params[P].type>(args)...};
            std::reverse(given.begin(), given.end());
            VARIANT result;
            VariantInit(&result);
            const HRESULT hr = self->owner->CallFromVtable(I, given.data(), &result);
            if (Succeeded(hr)) *out = Result::Unwrap(result);
            return hr;
          };
      return reinterpret_cast<TSlot>(slot);
    }
  }

  static TSlot Make() { return Make(std::make_index_sequence<member.paramCount>{}); }
};

// What a C++ caller's IDispatch-derived interface is to run-time checks: the
// dynamic type named before the first slot.
class TDualDispatch : public IDispatch {};

// The vtable with the two words the C++ ABI puts before the first slot (the
// offset to the whole object and its type information), so that a C++
// caller whose virtual calls are checked by a sanitizer sees an IDispatch.
template <std::size_t N>
struct TVtableImage {
  std::ptrdiff_t offsetToTop;
  const std::type_info* type;
  std::array<TSlot, N> slots;
};

template <const auto& Members, std::size_t... I>
TVtableImage<7 + sizeof...(I)> MakeVtable(std::index_sequence<I...>) {
  return {0,
          &typeid(TDualDispatch),
          {reinterpret_cast<TSlot>(&DualQueryInterface), reinterpret_cast<TSlot>(&DualAddRef),
           reinterpret_cast<TSlot>(&DualRelease), reinterpret_cast<TSlot>(&DualGetTypeInfoCount),
           reinterpret_cast<TSlot>(&DualGetTypeInfo), reinterpret_cast<TSlot>(&DualGetIDsOfNames),
           reinterpret_cast<TSlot>(&DualInvoke), TMemberSlot<Members, I>::Make()...}};
}

}  // namespace dual_detail

// The vtable of the dual interface described by Members (a member table):
// after IUnknown and IDispatch, one slot per entry in table order, so a
// read/write property gives its reader, then its writer. Each slot is an
// HRESULT function of the member's parameters, with its result (if any) as
// a last, out, parameter. The face points at slots.
template <const auto& Members>
inline const auto DualVtable = dual_detail::MakeVtable<Members>(std::make_index_sequence<std::size(Members)>{});

}  // namespace nx::hosting
