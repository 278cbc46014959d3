#pragma once

#include <pybind11/pybind11.h>

#include "hosting/scripthost/AutomationError.h"

namespace nx::scripthost {

namespace py = pybind11;

// Adds automation.Error to the module and lets pybind11 raise it for a TAutomationError.
void RegisterAutomationError(py::module_& module);

// Sets automation.Error (hresult, source, description) as the pending Python error.
void RaiseAutomationError(const TAutomationError& error);

// Runs work, which returns a new reference, for a slot of the Python C API:
// a failure becomes the pending Python error and the result is null.
template <class Work>
PyObject* AsSlotResult(Work work) {
  try {
    return work();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const TAutomationError& e) {
    RaiseAutomationError(e);
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

}  // namespace nx::scripthost
