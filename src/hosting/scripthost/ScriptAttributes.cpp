/*
 * Turns attribute access on a script object into automation calls: the name leads to a member,
 * whose dispatch id goes to Invoke. Reading a property calls the object at once, while reading a
 * method only returns a TBoundMethod, which shares ownership of the object until the call. Both
 * slots work inside AsSlotResult, where a null result means failure.
 */
#include "hosting/scripthost/ScriptAttributes.h"

#include <pybind11/stl.h>

#include <string_view>

#include "hosting/scripthost/ScriptErrors.h"

namespace nx::scripthost {

namespace {

// The name's UTF-8 form, which Python keeps with the string after the first request.
std::string_view Utf8(PyObject* name) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name, &size);
  // A string with a lone surrogate has no UTF-8 form; Python has then already set the error.
  if (text == nullptr) throw py::error_already_set();
  return {text, static_cast<std::size_t>(size)};
}

const TScriptObject::TNamedMember& Member(TScriptObject& object, PyObject* name) {
  const std::string_view spelling = Utf8(name);
  if (const TScriptObject::TNamedMember* member = object.Named(spelling)) return *member;
  return object.Name(py::handle(name).cast<std::u16string>(), spelling);
}

}  // namespace

PyObject* GetScriptAttribute(PyObject* self, PyObject* name) {
  if (!PyUnicode_Check(name)) return PyObject_GenericGetAttr(self, name);
  return AsSlotResult([&]() -> PyObject* {
    const auto object = py::handle(self).cast<std::shared_ptr<TScriptObject>>();
    const TScriptObject::TNamedMember* member = object->Named(Utf8(name));
    if (member == nullptr) {
      if (PyObject* own = PyObject_GenericGetAttr(self, name)) return own;
      // Only a missing attribute lets the search go on; other errors stay set for the caller.
      if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return nullptr;
      PyErr_Clear();
      member = &Member(*object, name);
    }
    if (member->method) return py::cast(TBoundMethod{object, member->dispid}).release().ptr();
    return object->Invoke(member->dispid, DISPATCH_PROPERTYGET, {}).release().ptr();
  });
}

int SetScriptAttribute(PyObject* self, PyObject* name, PyObject* value) {
  // A null value is Python's request to delete the attribute.
  if (value == nullptr || !PyUnicode_Check(name)) return PyObject_GenericSetAttr(self, name, value);
  // Py_None only marks success here; no reference changes hands.
  const PyObject* done = AsSlotResult([&]() -> PyObject* {
    TScriptObject& object = py::handle(self).cast<TScriptObject&>();
    object.Invoke(Member(object, name).dispid, DISPATCH_PROPERTYPUT, {py::reinterpret_borrow<py::object>(value)});
    return Py_None;
  });
  return done == nullptr ? -1 : 0;
}

}  // namespace nx::scripthost
