/*
 * Reads the whole file, finds each block between the begin and end markers, decodes it to DER and
 * adds it to the store. A block that cannot be decoded or added is skipped.
 */
#include "platform/win32/PemCertificates.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace nx::platform {

bool AddPemCertificates(const std::string& path, HCERTSTORE store) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view end = "-----END CERTIFICATE-----";
  int added = 0;
  for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
    // A begin marker without an end stops the search; certificates added before it stay in the
    // store.
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) break;
    // The block with its armour lines; the decoder skips them itself.
    const char* block = text.data() + at;
    const auto blockSize = static_cast<DWORD>(stop + end.size() - at);
    // Moved on before decoding, so that a continue below cannot meet the same block again.
    at = stop + end.size();
    DWORD size = 0;
    // Without a buffer the call only reports the size needed.
    if (!CryptStringToBinaryA(block, blockSize, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) continue;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block, blockSize, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr)) continue;
    // A certificate already in the store succeeds too, so it counts as added.
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING,
                                         nullptr)) {
      ++added;
    }
  }
  return added > 0;
}

}  // namespace nx::platform
