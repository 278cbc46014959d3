#pragma once

#include <string>

#include "platform/TlsSession.h"
#include "platform/win32/SecurityApi.h"

namespace nx::platform {

// Judges the certificate a server presented (with the intermediates it sent in
// certificate's store): the chain must lead to a root the system trusts or to
// one of extraRoots (may be null), and the certificate must carry host, a DNS
// name or an IP address. None when it is accepted.
TlsFailure CheckServerCertificate(PCCERT_CONTEXT certificate, const std::string& host, HCERTSTORE extraRoots);

// The bytes of an IPv4 or IPv6 address in text form (brackets allowed around
// IPv6); "" when text is not an address.
std::string IpAddressBytes(const std::string& text);

}  // namespace nx::platform
