#pragma once

// The security headers as the TLS files of this folder include them: SSPI
// with Schannel's credential forms, and the certificate functions.
#include "platform/win32/Windows.h"

#ifndef SECURITY_WIN32
#define SECURITY_WIN32
#endif
// SCH_CREDENTIALS, the form that allows TLS 1.3, is declared under this name.
#ifndef SCHANNEL_USE_BLACKLISTS
#define SCHANNEL_USE_BLACKLISTS
#endif
#include <subauth.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>

#include <memory>

namespace nx::platform {

struct CertStoreClose {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
struct CertContextFree {
  void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
using CertStore = std::unique_ptr<void, CertStoreClose>;
using CertContext = std::unique_ptr<const CERT_CONTEXT, CertContextFree>;

}  // namespace nx::platform
