#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "platform/AutoInterfaces.h"

namespace nx::scripthost {

namespace py = pybind11;
using namespace nx::platform;

// An argument passed by reference, as script engines pass variables: the
// call gets a VT_BYREF|VT_VARIANT pointing at a variant holding value.
struct TByReference {
  py::object value;
};

// An automation object as a Python script uses it: members by name (without
// regard to letter case) or by dispatch identifier, values converted between
// Python and variants (None/bool/int/float/str/tuple <-> empty/boolean/
// integer/double/string/array; TByReference arguments by reference).
// Failures raise TAutomationError.
class TScriptObject {
 public:
  struct TMember {
    std::u16string name;
    DISPID dispid;
    INVOKEKIND kind;
    std::vector<VARTYPE> params;
    VARTYPE result;
  };

  // Takes over the caller's reference.
  explicit TScriptObject(IDispatch* object);
  ~TScriptObject();
  TScriptObject(const TScriptObject&) = delete;
  TScriptObject& operator=(const TScriptObject&) = delete;

  DISPID IdOfName(const std::u16string& name) const;
  py::object Invoke(DISPID dispid, WORD flags, const std::vector<py::object>& args) const;
  // Whether the member is a method (called) rather than a property (read).
  bool IsMethod(DISPID dispid) const;
  // The members as the object's type description lists them.
  const std::vector<TMember>& Members() const { return members_; }

 private:
  std::vector<TMember> ReadMembers() const;

  IDispatch* object_;
  std::vector<TMember> members_;
};

}  // namespace nx::scripthost
