#include "hosting/VariantConversion.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/AutoString.h"
#include "platform/AsciiCase.h"

namespace nx::hosting {

using namespace platform;

namespace {

std::string Text(BSTR text, TTextForm form) {
  return StringFromUtf16(std::u16string_view(text, SysStringLen(text)), form);
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// A fraction becomes the nearest whole number, halves the even one, as the
// platform's coercion rounds.
HRESULT Rounded(double real, long long& number) {
  if (!std::isfinite(real) || std::fabs(real) >= 9.2e18) return DISP_E_OVERFLOW;
  number = static_cast<long long>(std::nearbyint(real));  // the default mode rounds halves to even
  return S_OK;
}

// The whole number an argument stands for.
HRESULT NumberOf(const VARIANT& argument, long long& number) {
  switch (argument.vt) {
    case VT_EMPTY: number = 0; return S_OK;
    case VT_I2: number = argument.iVal; return S_OK;
    case VT_I4: number = argument.lVal; return S_OK;
    case VT_R4: return Rounded(argument.fltVal, number);
    case VT_R8: return Rounded(argument.dblVal, number);
    case VT_BOOL: number = argument.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: {
      const std::string text = Trimmed(Text(argument.bstrVal, TTextForm::AnsiCodePage));
      const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
      const char* end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(begin, end, number);
      if (begin != end && stop == end) return error == std::errc::result_out_of_range ? DISP_E_OVERFLOW : S_OK;
      // Not a whole number: perhaps one with a fraction or an exponent.
      double real = 0;
      const auto [realStop, realError] = std::from_chars(begin, end, real);
      if (begin == end || realStop != end) return DISP_E_TYPEMISMATCH;
      return realError == std::errc::result_out_of_range ? DISP_E_OVERFLOW : Rounded(real, number);
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Up to 15 significant digits, without trailing zeros ("2.5", "2", "1E+20").
std::string RealText(double real) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, real, std::chars_format::general, 15);
  std::string result(text, error == std::errc() ? end : text);
  if (const std::size_t e = result.find('e'); e != std::string::npos) {
    result[e] = 'E';
    if (result[e + 1] == '+' || result[e + 1] == '-') {
      // The platform writes the exponent without leading zeros.
      std::size_t digits = e + 2;
      while (digits + 1 < result.size() && result[digits] == '0') result.erase(digits, 1);
    }
  }
  return result;
}

// The value a by-reference argument points at, as a variant of its own
// (sharing, not owning, what it holds); the argument itself otherwise.
// DISP_E_TYPEMISMATCH for a null reference or a kind not taken by reference.
HRESULT Dereferenced(const VARIANT& argument, VARIANT& target) {
  target = argument;
  if ((argument.vt & VT_BYREF) == 0) return S_OK;
  if (argument.byref == nullptr) return DISP_E_TYPEMISMATCH;
  const VARTYPE vt = static_cast<VARTYPE>(argument.vt & ~VT_BYREF);
  target.vt = vt;
  switch (vt) {
    case VT_VARIANT: {
      const VARIANT& inner = *static_cast<const VARIANT*>(argument.byref);
      // A variant holds no variant by reference to a variant again.
      if (inner.vt == (VT_BYREF | VT_VARIANT)) return DISP_E_TYPEMISMATCH;
      return Dereferenced(inner, target);
    }
    case VT_I2: target.iVal = *static_cast<const SHORT*>(argument.byref); return S_OK;
    case VT_I4: target.lVal = *static_cast<const LONG*>(argument.byref); return S_OK;
    case VT_R4: target.fltVal = *static_cast<const float*>(argument.byref); return S_OK;
    case VT_R8: target.dblVal = *static_cast<const double*>(argument.byref); return S_OK;
    case VT_BOOL: target.boolVal = *static_cast<const VARIANT_BOOL*>(argument.byref); return S_OK;
    case VT_BSTR: target.bstrVal = *static_cast<const BSTR*>(argument.byref); return S_OK;
    case VT_ARRAY | VT_VARIANT: target.parray = *static_cast<SAFEARRAY* const*>(argument.byref); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

template <class Int>
HRESULT ToInteger(const VARIANT& argument, TVariant& value) {
  long long number = 0;
  if (const HRESULT hr = NumberOf(argument, number); Failed(hr)) return hr;
  if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max())
    return DISP_E_OVERFLOW;
  value = TVariant(static_cast<Int>(number));
  return S_OK;
}

HRESULT ToBoolean(const VARIANT& argument, TVariant& value) {
  if (argument.vt == VT_BSTR) {
    const std::string text = Trimmed(Text(argument.bstrVal, TTextForm::AnsiCodePage));
    if (ascii::EqualNoCase(text, "true") || ascii::EqualNoCase(text, "false")) {
      value = TVariant(ascii::EqualNoCase(text, "true"));
      return S_OK;
    }
  }
  long long number = 0;
  const HRESULT hr = NumberOf(argument, number);
  if (hr == DISP_E_OVERFLOW) number = 1;  // out of range, but surely not zero
  else if (Failed(hr)) return hr;
  value = TVariant(number != 0);
  return S_OK;
}

HRESULT ToString(const VARIANT& argument, TTextForm form, TVariant& value) {
  switch (argument.vt) {
    case VT_EMPTY: value = TVariant(std::string()); return S_OK;
    case VT_I2: value = TVariant(std::to_string(argument.iVal)); return S_OK;
    case VT_I4: value = TVariant(std::to_string(argument.lVal)); return S_OK;
    case VT_R4: value = TVariant(RealText(argument.fltVal)); return S_OK;
    case VT_R8: value = TVariant(RealText(argument.dblVal)); return S_OK;
    case VT_BOOL: value = TVariant(std::string(argument.boolVal ? "True" : "False")); return S_OK;
    case VT_BSTR: value = TVariant(Text(argument.bstrVal, form)); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

HRESULT ArgumentToValue(const VARIANT& reference, VARTYPE declared, TTextForm form, TVariant& value) {
  // An omitted argument: no parameter has a default to stand in for it.
  if (reference.vt == VT_ERROR && reference.scode == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTFOUND;
  VARIANT argument;
  if (const HRESULT hr = Dereferenced(reference, argument); Failed(hr)) return hr;
  switch (declared) {
    case VT_BSTR: return ToString(argument, form, value);
    case VT_I2: return ToInteger<std::int16_t>(argument, value);
    case VT_I4: return ToInteger<std::int32_t>(argument, value);
    case VT_BOOL: return ToBoolean(argument, value);
    case VT_VARIANT: {
      const HRESULT hr = VariantToValue(argument, form, value);
      return hr == DISP_E_BADVARTYPE ? DISP_E_TYPEMISMATCH : hr;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT VariantToValue(const VARIANT& variant, TTextForm form, TVariant& value) {
  switch (variant.vt) {
    case VT_EMPTY: value = TVariant(); return S_OK;
    case VT_I2: value = TVariant(std::int16_t{variant.iVal}); return S_OK;
    case VT_I4: value = TVariant(std::int32_t{variant.lVal}); return S_OK;
    case VT_BOOL: value = TVariant(variant.boolVal != VARIANT_FALSE); return S_OK;
    case VT_BSTR: value = TVariant(Text(variant.bstrVal, form)); return S_OK;
    case VT_ARRAY | VT_VARIANT: {
      SAFEARRAY* array = variant.parray;
      if (array == nullptr || array->cDims != 1) return DISP_E_BADVARTYPE;
      TVariant::Array items(array->rgsabound[0].cElements);
      const auto* elements = static_cast<const VARIANT*>(array->pvData);
      for (std::size_t i = 0; i < items.size(); ++i)
        if (const HRESULT hr = VariantToValue(elements[i], form, items[i]); Failed(hr)) return hr;
      value = TVariant(std::move(items));
      return S_OK;
    }
    default: return DISP_E_BADVARTYPE;
  }
}

HRESULT ValueToVariant(const TVariant& value, TTextForm form, VARIANT& variant) {
  VariantInit(&variant);
  switch (value.GetKind()) {
    case TVariant::Kind::Empty: return S_OK;
    case TVariant::Kind::Boolean:
      variant.vt = VT_BOOL;
      variant.boolVal = value.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case TVariant::Kind::Int16: variant.vt = VT_I2; variant.iVal = value.AsInt16(); return S_OK;
    case TVariant::Kind::Int32: variant.vt = VT_I4; variant.lVal = value.AsInt32(); return S_OK;
    case TVariant::Kind::String:
      variant.bstrVal = AllocBstr(StringToUtf16(value.AsString(), form));
      if (variant.bstrVal == nullptr) return E_OUTOFMEMORY;
      variant.vt = VT_BSTR;
      return S_OK;
    case TVariant::Kind::Array: {
      const auto& items = value.AsArray();
      SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(items.size()));
      if (array == nullptr) return E_OUTOFMEMORY;
      auto* elements = static_cast<VARIANT*>(array->pvData);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (const HRESULT hr = ValueToVariant(items[i], form, elements[i]); Failed(hr)) {
          SafeArrayDestroy(array);
          return hr;
        }
      }
      variant.vt = VT_ARRAY | VT_VARIANT;
      variant.parray = array;
      return S_OK;
    }
  }
  return DISP_E_BADVARTYPE;
}

}  // namespace nx::hosting
