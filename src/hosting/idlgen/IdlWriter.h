#pragma once

#include <ostream>

#include "hosting/TypeLibDescription.h"

namespace nx::hosting {

// Writes the type library as IDL for the Windows IDL compiler (widl), so
// the compiled-in description stays the single source of the server's
// interface:
//
// - one library (GUID, version, lcid, help string) importing stdole2.tlb;
// - its interface, dual and oleautomation, derived from IDispatch, with one
//   function per table entry in table order: a read/write property is its
//   propget followed by its propput, as the table lists them. Each function
//   returns HRESULT; a result is the last parameter, [out, retval].
//   The vtable of the interface is that order: table entry i sits in slot
//   7 + i, after the three of IUnknown and the four of IDispatch;
// - the coclass with the interface as its default.
//
// widl has no oaidl.idl here, so the file declares the few base types and
// IUnknown/IDispatch itself; the library takes IDispatch from stdole2.
void WriteIdl(std::ostream& out, const TTypeLibDesc& library);

}  // namespace nx::hosting
