#pragma once

#include "hosting/StringForm.h"
#include "platform/AutoVariant.h"
#include "platform/Variant.h"

// Values crossing the interface: automation variants on the outside, 8-bit
// values below it, strings converted in the object's string form (the ANSI
// code page, or UTF-8 in Unicode mode).
namespace nx::hosting {

using platform::HRESULT;
using platform::TVariant;
using platform::VARIANT;
using platform::VARTYPE;

// The argument as a value of the declared type (VT_BSTR, VT_I2, VT_I4,
// VT_BOOL; VT_VARIANT takes it as it is), converting as a script host does:
// integers between each other, reals to the nearest integer (halves to the
// even one), booleans to -1/0 and back, numbers and booleans to and from
// their text ("True"/"False", "2.5"), empty to the zero value. An argument
// passed by reference (a script's variable: VT_BYREF with VT_VARIANT or a
// scalar type) is converted from the value it points at.
// An omitted argument (VT_ERROR holding DISP_E_PARAMNOTFOUND, as a script
// passes one left out) gives DISP_E_PARAMNOTFOUND, as no parameter has a
// default; DISP_E_OVERFLOW for a number out of range, DISP_E_TYPEMISMATCH
// otherwise.
HRESULT ArgumentToValue(const VARIANT& argument, VARTYPE declared, TTextForm form, TVariant& value);

// The variant as the value it holds; DISP_E_BADVARTYPE for a kind other
// than empty, 16/32-bit integer, boolean, string and array of variants.
HRESULT VariantToValue(const VARIANT& variant, TTextForm form, TVariant& value);

// A new variant holding value (the caller clears it); arrays get lower bound 0.
HRESULT ValueToVariant(const TVariant& value, TTextForm form, VARIANT& variant);

}  // namespace nx::hosting
