/*
 * Gives Python an Error class for failed automation calls and fills its instances from
 * TAutomationError.
 */
#include "hosting/scripthost/ScriptErrors.h"

#include <pybind11/stl.h>

namespace nx::scripthost {

namespace {

PyObject* errorType = nullptr;

}  // namespace

void RegisterAutomationError(py::module_& module) {
  static py::exception<TAutomationError> error(module, "Error");
  errorType = error.ptr();
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      // Other exceptions leave the lambda, and pybind11 offers them to its next translator.
      if (failure) std::rethrow_exception(failure);
    } catch (const TAutomationError& e) {
      RaiseAutomationError(e);
    }
  });
}

// RegisterAutomationError must have run before, as errorType is null until then.
void RaiseAutomationError(const TAutomationError& e) {
  const py::object source = py::cast(e.Source());
  const py::object description = py::cast(e.Description());
  // The unsigned cast makes 0x80020005 arrive as 2147614725 instead of a negative number.
  py::object instance = py::handle(errorType)(py::int_(static_cast<std::uint32_t>(e.Code())), source, description);
  instance.attr("hresult") = static_cast<std::uint32_t>(e.Code());
  instance.attr("source") = source;
  instance.attr("description") = description;
  instance.attr("argument") = e.Argument() ? py::cast(*e.Argument()) : py::none();
  PyErr_SetObject(errorType, instance.ptr());
}

}  // namespace nx::scripthost
