#pragma once

#include <functional>

#include "platform/AutoInterfaces.h"

namespace nx::platform {

// The type information a server hands its hosts for guid, the IID of its
// interface or the CLSID of its class (IDispatch::GetTypeInfo,
// IProvideClassInfo::GetClassInfo). On Windows hosts read the system's full
// ITypeInfo: it comes from the type library embedded in the server module
// (resource "TYPELIB" 1), loaded once on first use and kept until
// ReleaseServerTypeInfo; reduced is not called, and the pointer is the
// system's interface, for hosts only. Elsewhere hosts read the reduced
// ITypeInfo of AutoInterfaces.h, which reduced makes (null: out of memory).
HRESULT GetServerTypeInfo(const GUID& guid, const std::function<ITypeInfo*()>& reduced, ITypeInfo** info);

// Lets go of what GetServerTypeInfo loaded; the server calls it when it can
// unload. Type information handed out keeps its own reference.
void ReleaseServerTypeInfo();

}  // namespace nx::platform
