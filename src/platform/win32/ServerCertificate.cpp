/*
 * Decides whether a server's certificate is acceptable for a host. The system builds a chain from
 * the certificate, the intermediates in its store and optional extra roots, and the chain's status
 * is judged first, with one allowance for a root found among the extra ones. The SSL policy then
 * checks the chain and compares a DNS name. An address is instead parsed into raw bytes and looked
 * up in the certificate's alternative names. The same parser tells other code whether a host is an
 * address at all.
 */
#include "platform/win32/ServerCertificate.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace nx::platform {

namespace {

struct ChainFree {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;

// The SSL policy's own flag for an unknown root (wininet.h's name), read by
// implementations that ignore the general policy flag.
constexpr DWORD IgnoreUnknownRoot = 0x00000100;

// Why the chain is not trusted, in the words the OpenSSL side uses.
std::string TrustErrorText(DWORD errors, DWORD elements) {
  // Several bits can be set at once and the first match gives the text, so the order ranks the
  // causes: a missing issuer is named before an expired date.
  if (errors & CERT_TRUST_IS_PARTIAL_CHAIN) return "unable to get local issuer certificate";
  if (errors & CERT_TRUST_IS_UNTRUSTED_ROOT) {
    // A chain of one element is the server's own certificate signed by itself; a longer one ends
    // in a root that is not trusted.
    return elements == 1 ? "self-signed certificate" : "self-signed certificate in certificate chain";
  }
  if (errors & (CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_CTL_IS_NOT_TIME_VALID)) {
    return "certificate has expired or is not yet valid";
  }
  if (errors & CERT_TRUST_IS_REVOKED) return "certificate revoked";
  if (errors & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return "certificate signature failure";
  if (errors & (CERT_TRUST_IS_NOT_VALID_FOR_USAGE | CERT_TRUST_IS_NOT_TIME_NESTED)) {
    return "unsuitable certificate purpose";
  }
  char text[40];
  std::snprintf(text, sizeof text, "chain status 0x%08lX", static_cast<unsigned long>(errors));
  return text;
}

bool SameCertificate(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  // The lengths are compared first, which keeps memcmp inside both encodings.
  return a->cbCertEncoded == b->cbCertEncoded && std::memcmp(a->pbCertEncoded, b->pbCertEncoded, a->cbCertEncoded) == 0;
}

bool StoreHolds(HCERTSTORE store, PCCERT_CONTEXT certificate) {
  // Each enumeration call frees the context passed to it, so only the match that leaves the loop
  // early must be freed by hand.
  for (PCCERT_CONTEXT each = CertEnumCertificatesInStore(store, nullptr); each != nullptr;
       each = CertEnumCertificatesInStore(store, each)) {
    if (SameCertificate(each, certificate)) {
      CertFreeCertificateContext(each);
      return true;
    }
  }
  return false;
}

// True when the chain's only fault is a root outside the system's store that
// the caller trusts in addition.
bool EndsAtExtraRoot(PCCERT_CHAIN_CONTEXT chain, DWORD errors, HCERTSTORE extraRoots) {
  // The status must equal this one bit, not merely contain it: a chain that is also expired has a
  // second bit set and gets no allowance.
  if (extraRoots == nullptr || errors != CERT_TRUST_IS_UNTRUSTED_ROOT || chain->cChain != 1) return false;
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  // The last element is the root end of the chain, and that certificate itself has to be in the
  // store.
  return simple->cElement > 0 && StoreHolds(extraRoots, simple->rgpElement[simple->cElement - 1]->pCertContext);
}

// address holds raw bytes, 4 for IPv4 or 16 for IPv6. An entry must match in length and content,
// so an IPv4 address never matches an IPv6 entry.
bool CarriesIpAddress(PCCERT_CONTEXT certificate, const std::string& address) {
  const CERT_INFO* info = certificate->pCertInfo;
  const CERT_EXTENSION* extension = CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
  if (extension == nullptr) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  // CRYPT_DECODE_ALLOC_FLAG makes the function allocate names, which LocalFree releases below.
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData, extension->Value.cbData,
                           CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
    found = entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == address.size() &&
            std::memcmp(entry.IPAddress.pbData, address.data(), address.size()) == 0;
  }
  LocalFree(names);
  return found;
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  return wide;
}

bool ParseIpv4(const std::string& text, std::string& bytes) {
  int parts = 0;
  std::size_t at = 0;
  while (parts < 4) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    bytes.push_back(static_cast<char>(value));
    // A dot is required, and skipped, after the first three parts only.
    if (++parts < 4 && (at >= text.size() || text[at++] != '.')) return false;
  }
  // Leftover text makes it no address: "1.2.3.1234" stops after "123" with the 4 unread.
  return at == text.size();
}

// Groups before "::" go to head and those after it to tail. "fe80::1" gives head {fe80} and tail
// {1}; head is filled with zeros to 7 groups and tail makes the eighth. A dotted IPv4 ending or a
// "%" suffix is refused.
bool ParseIpv6(std::string text, std::string& bytes) {
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<unsigned> head, tail;
  bool compressed = false;
  std::size_t at = 0;
  if (text.rfind("::", 0) == 0) {
    compressed = true;
    at = 2;
  }
  while (at < text.size()) {
    std::size_t digits = 0;
    unsigned value = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) && digits < 4; ++at, ++digits) {
      const char c = text[at];
      // Setting bit 0x20 turns 'A' to 'F' into lower case, so 'B' and 'b' both give 11.
      value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (digits == 0) return false;
    (compressed ? tail : head).push_back(value);
    if (at == text.size()) break;
    // "::" counts once. At a second one the branch below skips a single colon, and the next round
    // fails for lack of digits.
    if (text.compare(at, 2, "::") == 0 && !compressed) {
      compressed = true;
      // The text may end here, as in "fe80::"; a single colon at the end is refused below.
      at += 2;
    } else if (text[at] == ':' && at + 1 < text.size()) {
      ++at;
    } else {
      return false;
    }
  }
  const std::size_t groups = head.size() + tail.size();
  // "::" has to stand for at least one group, so at most 7 may be written out; without it all 8
  // are needed.
  if (compressed ? groups > 7 : groups != 8) return false;
  head.resize(8 - tail.size(), 0);
  head.insert(head.end(), tail.begin(), tail.end());
  for (const unsigned group : head) {
    bytes.push_back(static_cast<char>(group >> 8));
    bytes.push_back(static_cast<char>(group & 0xFF));
  }
  return true;
}

}  // namespace

std::string IpAddressBytes(const std::string& text) {
  std::string bytes;
  if (ParseIpv4(text, bytes)) return bytes;
  // Removes what a failed IPv4 attempt left, which would otherwise precede the IPv6 bytes.
  bytes.clear();
  if (text.find(':') != std::string::npos && ParseIpv6(text, bytes)) return bytes;
  return {};
}

TlsFailure CheckServerCertificate(PCCERT_CONTEXT certificate, const std::string& host, HCERTSTORE extraRoots) {
  // The chain is built from the intermediates the server sent and the extra roots.
  CertStore candidates(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!candidates) return {TlsFault::CertificateRefused, "cannot open a certificate store"};
  // The certificate's own store is where the server's intermediates are found.
  CertAddStoreToCollection(candidates.get(), certificate->hCertStore, 0, 0);
  if (extraRoots != nullptr) CertAddStoreToCollection(candidates.get(), extraRoots, 0, 0);

  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {serverAuth};
  CERT_CHAIN_PARA chainPara{};
  chainPara.cbSize = sizeof chainPara;
  // The chain must be valid for server authentication; a certificate limited to other uses gets an
  // error bit.
  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT built = nullptr;
  if (!CertGetCertificateChain(nullptr, certificate, nullptr, candidates.get(), &chainPara, 0, nullptr, &built)) {
    return {TlsFault::CertificateRefused, "unable to build the certificate chain"};
  }
  const Chain chain(built);

  // The chain's own status decides trust: Wine's SSL policy passes a chain
  // that reaches no root at all. Revocation is not asked for.
  constexpr DWORD revocationUnknown = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
  // With revocation not requested, these two bits say nothing against the chain and must not count
  // as errors.
  const DWORD errors = chain->TrustStatus.dwErrorStatus & ~revocationUnknown;
  const bool extraRoot = EndsAtExtraRoot(chain.get(), errors, extraRoots);
  if (errors != 0 && !extraRoot) {
    const DWORD elements = chain->cChain > 0 ? chain->rgpChain[0]->cElement : 0;
    return {TlsFault::CertificateRefused, TrustErrorText(errors, elements)};
  }

  // An address is matched against the certificate's address entries below;
  // the policy compares DNS names only.
  const std::string address = IpAddressBytes(host);
  // With an address the name stays empty and the policy gets a null server name, so only the
  // lookup at the end ties the certificate to the host.
  std::wstring name = address.empty() ? Wide(host) : std::wstring();
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  // This flag and the one in policyPara are set only when the root was found in extraRoots;
  // without them the policy would refuse the same root again.
  ssl.fdwChecks = extraRoot ? IgnoreUnknownRoot : 0;
  ssl.pwszServerName = name.empty() ? nullptr : name.data();
  CERT_CHAIN_POLICY_PARA policyPara{};
  policyPara.cbSize = sizeof policyPara;
  policyPara.dwFlags = extraRoot ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0;
  policyPara.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policyPara, &status)) {
    return {TlsFault::CertificateRefused, "unable to check the certificate chain"};
  }
  // A wrong name has its own fault, so callers can tell it from a chain that is not trusted.
  if (status.dwError == static_cast<DWORD>(CERT_E_CN_NO_MATCH)) return {TlsFault::HostNameMismatch, {}};
  if (status.dwError != 0) {
    char text[40];
    std::snprintf(text, sizeof text, "policy error 0x%08lX", static_cast<unsigned long>(status.dwError));
    return {TlsFault::CertificateRefused, text};
  }
  if (!address.empty() && !CarriesIpAddress(certificate, address)) return {TlsFault::HostNameMismatch, {}};
  return {};
}

}  // namespace nx::platform
