#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "hosting/scripthost/ScriptObject.h"

namespace nx::scripthost {

// A method looked up by name, waiting for its call.
struct TBoundMethod {
  std::shared_ptr<TScriptObject> object;
  DISPID dispid;
};

// The attribute slots of the Python type of script objects. A read finds a
// member named before at once; any other name is first looked for among the
// wrapper's own attributes, which win over the object's members, and then
// asked of the object. A write always goes to the object's member.
PyObject* GetScriptAttribute(PyObject* self, PyObject* name);
int SetScriptAttribute(PyObject* self, PyObject* name, PyObject* value);

}  // namespace nx::scripthost
