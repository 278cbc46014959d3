// TlsSession on Schannel through SSPI: records go in and out through two
// byte buffers the caller fills and empties with its own socket calls. The
// server's certificate is checked here, not by Schannel, so that a CA file
// can add roots and an address can be matched against the certificate.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/TlsSession.h"
#include "platform/win32/PemCertificates.h"
#include "platform/win32/SecurityApi.h"
#include "platform/win32/ServerCertificate.h"

namespace nx::platform {

namespace {

// ISC_REQ_ALLOCATE_MEMORY lets Schannel allocate the output token, which is why Step must free it.
// ISC_REQ_MANUAL_CRED_VALIDATION leaves the certificate to Establish.
constexpr ULONG RequestFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                               ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION |
                               ISC_REQ_USE_SUPPLIED_CREDS;
constexpr DWORD EnabledProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
// SCH_CRED_NO_DEFAULT_CREDS keeps Schannel from picking a client certificate by itself.
constexpr DWORD CredentialFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;

// A known status gives text such as "handshake failed: illegal message (0x80090326)"; for others
// the code follows the colon alone.
std::string StatusText(const char* what, SECURITY_STATUS status) {
  const char* reason = nullptr;
  switch (status) {
    case SEC_E_ILLEGAL_MESSAGE: reason = "illegal message"; break;
    case SEC_E_ALGORITHM_MISMATCH: reason = "no protocol or cipher in common"; break;
    case SEC_E_UNSUPPORTED_FUNCTION: reason = "unsupported protocol"; break;
    case SEC_E_MESSAGE_ALTERED: reason = "message altered"; break;
    case SEC_E_DECRYPT_FAILURE: reason = "decryption failed"; break;
    case SEC_E_INTERNAL_ERROR: reason = "internal error"; break;
    case SEC_I_INCOMPLETE_CREDENTIALS: reason = "the server asks for a client certificate"; break;
    default: break;
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  return std::string(what) + ": " + (reason != nullptr ? std::string(reason) + " (" + code + ")" : code);
}

std::string Narrow(const WCHAR* text) {
  std::string narrow;
  // Characters outside ASCII become '?', so the result is plain ASCII whatever Schannel returns.
  for (; *text != 0; ++text) narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return narrow;
}

const char* ProtocolName(DWORD protocol) {
  // The newer protocol is tested first, and a value with neither bit falls back to the bare "TLS".
  if (protocol & SP_PROT_TLS1_3_CLIENT) return "TLSv1.3";
  if (protocol & SP_PROT_TLS1_2_CLIENT) return "TLSv1.2";
  return "TLS";
}

// The standard name of the cipher suite. Some implementations (Wine's) leave
// out the hash of an AEAD suite ("..._GCM_<unknown>"); the session's hash
// algorithm fills it in.
std::string CipherSuiteName(const SecPkgContext_CipherInfo& cipher, ALG_ID hash) {
  std::string name = Narrow(cipher.szCipherSuite);
  const std::string unknown = "<unknown>";
  const std::size_t at = name.find(unknown);
  if (at == std::string::npos) return name.empty() ? "unknown cipher" : name;
  // With CALG_SHA_256, "TLS_AES_128_GCM_<unknown>" becomes "TLS_AES_128_GCM_SHA256". With a hash
  // other than these two the name is returned with its gap.
  const char* hashName = hash == CALG_SHA_256 ? "SHA256" : hash == CALG_SHA_384 ? "SHA384" : nullptr;
  if (hashName == nullptr) return name;
  return name.replace(at, unknown.size(), hashName);
}

// True when bytes can start a server's TLS answer: a handshake or alert
// record of protocol version 3.x. Anything else is no TLS peer, and waiting
// for the record length it seems to give would only stall.
bool StartsTlsAnswer(const std::string& bytes) {
  // No bytes yet means nothing speaks against TLS. A plain "HTTP/1.1" reply is refused at its
  // first byte, 'H' (0x48).
  if (bytes.empty()) return true;
  const auto type = static_cast<unsigned char>(bytes[0]);
  if (type != 0x16 && type != 0x15) return false;
  // If the version byte has not arrived, the type alone decides for now; Handshake repeats the
  // test on its next call as long as answered_ is false.
  return bytes.size() < 2 || bytes[1] == '\x03';
}

std::wstring Wide(const std::string& text) {
  // One wide character per byte is enough room, since UTF-8 never takes fewer bytes than UTF-16
  // takes units. "é" is 2 bytes but 1 unit, so the string is cut to the count returned.
  std::wstring wide(text.size(), L'\0');
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  return wide;
}

class SchannelSession final : public TlsSession {
 public:
  // Setup failures are not thrown but kept in failure_, and the first Handshake call then returns
  // Failed.
  explicit SchannelSession(const TlsSettings& settings) : host_(settings.host), verify_(settings.verifyServer) {
    // An address is not sent as the server name (SNI carries names only).
    if (IpAddressBytes(settings.host).empty()) target_ = Wide(settings.host);
    // The CA file is read only when the server is to be verified; an unreadable one stops setup
    // before credentials are acquired.
    if (verify_ && !settings.caFile.empty()) {
      extraRoots_.reset(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
      if (!extraRoots_ || !AddPemCertificates(settings.caFile, extraRoots_.get())) {
        Fail(TlsFault::CAFileUnreadable, settings.caFile);
        return;
      }
    }
    AcquireCredentials();
  }

  ~SchannelSession() override {
    // The context goes before the credentials it was made with, and the two flags keep handles
    // that were never filled from being released.
    if (haveContext_) DeleteSecurityContext(&context_);
    if (haveCredentials_) FreeCredentialsHandle(&credentials_);
  }

  SchannelSession(const SchannelSession&) = delete;
  SchannelSession& operator=(const SchannelSession&) = delete;

  // Bytes are only collected here; Handshake and Read do the work on them.
  void PutReceived(const char* data, std::size_t size) override { incoming_.append(data, size); }

  // The buffer is emptied by the call, so the caller must send all it gets. Output can appear
  // after Handshake, Write and Close, but also after Read, when a post-handshake message needs a
  // reply, and after a failed handshake that left an alert.
  std::string TakeOutgoing() override { return std::exchange(outgoing_, std::string()); }

  // Runs steps until Schannel is done, fails or needs bytes that have not arrived. On NeedInput
  // the caller sends what TakeOutgoing gives, receives more, passes it to PutReceived and calls
  // again; the state lives in the context and incoming_.
  Result Handshake() override {
    if (failure_.fault != TlsFault::None) return Result::Failed;
    if (established_) return Result::Done;
    for (;;) {
      SECURITY_STATUS status;
      if (!haveContext_) {
        // The first step has no input: it creates the context and leaves the client's opening
        // message in outgoing_.
        status = Step(nullptr);
      } else {
        if (incoming_.empty()) return Result::NeedInput;
        if (!answered_ && !StartsTlsAnswer(incoming_)) {
          return Fail(TlsFault::ProtocolError, "handshake failed: the server's answer is not TLS");
        }
        SecBuffer in[2] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc input{SECBUFFER_VERSION, 2, in};
        status = Step(&input);
        // Part of a record changes nothing: incoming_ stays whole, and the next call offers it
        // again with the added bytes.
        if (status == SEC_E_INCOMPLETE_MESSAGE) return Result::NeedInput;
        answered_ = true;
        // Bytes after the consumed messages must survive even when this step ends the handshake,
        // as they may already be application data for DecryptNext.
        KeepExtra(in[1]);
      }
      if (status == SEC_E_OK) return Establish();
      if (status != SEC_I_CONTINUE_NEEDED) return Fail(TlsFault::ProtocolError, StatusText("handshake failed", status));
      // One receive can bring several messages. If some are left the loop goes on at once, since
      // the peer may send nothing more until it has an answer.
      if (incoming_.empty()) return Result::NeedInput;
    }
  }

  // Gives at most size bytes of decrypted text. Done means count is set, NeedInput that a whole
  // record is missing, and Closed that the peer ended the session and its text has been handed
  // out.
  Result Read(char* buffer, std::size_t size, std::size_t& count) override {
    count = 0;
    if (!established_ || failure_.fault != TlsFault::None) return Result::Failed;
    // A record may hold no text, as a closing alert or a post-handshake message does, so records
    // are taken until one yields some or no step is possible.
    while (plainStart_ == plain_.size()) {
      plain_.clear();
      plainStart_ = 0;
      if (peerClosed_) return Result::Closed;
      const Result step = DecryptNext();
      if (step != Result::Done) return step;
    }
    count = std::min(size, plain_.size() - plainStart_);
    std::memcpy(buffer, plain_.data() + plainStart_, count);
    // One record can serve several reads: 100 bytes of text read with a size of 40 come out as 40,
    // 40 and 20.
    plainStart_ += count;
    return Result::Done;
  }

  bool PlainPending() const override { return plainStart_ < plain_.size() || !incoming_.empty() || peerClosed_; }

  // Splits data into records of at most cbMaximumMessage bytes. With a limit of 16384, 40000 bytes
  // become records of 16384, 16384 and 7232. Nothing is sent here, and a size of 0 adds no record.
  Result Write(const char* data, std::size_t size) override {
    if (!established_ || failure_.fault != TlsFault::None) return Result::Failed;
    while (size > 0) {
      const std::size_t chunk = std::min<std::size_t>(size, sizes_.cbMaximumMessage);
      // Header, data and trailer are encrypted in place at the end of outgoing_.
      const std::size_t start = outgoing_.size();
      // The buffer must grow before record is taken, because resize may move it and leave the
      // pointer dangling.
      outgoing_.resize(start + sizes_.cbHeader + chunk + sizes_.cbTrailer);
      char* record = outgoing_.data() + start;
      std::memcpy(record + sizes_.cbHeader, data, chunk);
      SecBuffer parts[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, record},
                            {static_cast<ULONG>(chunk), SECBUFFER_DATA, record + sizes_.cbHeader},
                            {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, record + sizes_.cbHeader + chunk},
                            {0, SECBUFFER_EMPTY, nullptr}};
      SecBufferDesc message{SECBUFFER_VERSION, 4, parts};
      const SECURITY_STATUS status = EncryptMessage(&context_, 0, &message, 0);
      if (status != SEC_E_OK) {
        // Takes back the unfinished record only; records completed earlier in the loop stay in
        // outgoing_.
        outgoing_.resize(start);
        return Fail(TlsFault::ProtocolError, StatusText("encryption failed", status));
      }
      // The trailer may turn out shorter than the room reserved for it. EncryptMessage writes the
      // true lengths into parts, and surplus bytes left here would break the record stream for the
      // peer.
      outgoing_.resize(start + parts[0].cbBuffer + parts[1].cbBuffer + parts[2].cbBuffer);
      data += chunk;
      size -= chunk;
    }
    return Result::Done;
  }

  // Does nothing unless a handshake succeeded, so a second call is harmless. Afterwards Read and
  // Write return Failed, and the caller still has to send the alert from TakeOutgoing.
  void Close() override {
    if (!established_) return;
    established_ = false;
    DWORD shutdown = SCHANNEL_SHUTDOWN;
    SecBuffer token{sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
    SecBufferDesc control{SECBUFFER_VERSION, 1, &token};
    // The next handshake step then gives the closing alert.
    if (ApplyControlToken(&context_, &control) == SEC_E_OK) Step(nullptr);
  }

  std::string PeerDescription() const override { return description_; }

  // Stays at its default when verification is off or the handshake has not reached the
  // certificate, so no fault here is not proof that a check took place.
  TlsFailure VerificationResult() const override { return verification_; }

  TlsFailure Failure() const override { return failure_; }

 private:
  void AcquireCredentials() {
    if (failure_.fault != TlsFault::None) return;
    // SCH_CREDENTIALS is the form that allows TLS 1.3; systems that predate it
    // take SCHANNEL_CRED, which they then limit to TLS 1.2.
    TLS_PARAMETERS parameters{};
    // The field lists the protocols to switch off, so the enabled set is inverted.
    parameters.grbitDisabledProtocols = ~EnabledProtocols;
    SCH_CREDENTIALS modern{};
    modern.dwVersion = SCH_CREDENTIALS_VERSION;
    modern.dwFlags = CredentialFlags;
    modern.cTlsParameters = 1;
    modern.pTlsParameters = &parameters;
    SECURITY_STATUS status = Acquire(&modern);
    // Any failure of the newer form leads to the second try, and only the status of the last try
    // is reported.
    if (status != SEC_E_OK) {
      SCHANNEL_CRED older{};
      older.dwVersion = SCHANNEL_CRED_VERSION;
      older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
      older.dwFlags = CredentialFlags;
      status = Acquire(&older);
    }
    if (status != SEC_E_OK) Fail(TlsFault::ProtocolError, StatusText("no TLS credentials", status));
  }

  SECURITY_STATUS Acquire(void* form) {
    // The function takes a pointer to non-const text, so the package name is copied into a local
    // array.
    wchar_t package[] = UNISP_NAME_W;
    const SECURITY_STATUS status = AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, form,
                                                             nullptr, nullptr, &credentials_, nullptr);
    // Follows the latest attempt, so the destructor frees credentials_ only if it holds a handle.
    haveCredentials_ = status == SEC_E_OK;
    return status;
  }

  // One call of the handshake function; what it has for the peer goes out.
  SECURITY_STATUS Step(SecBufferDesc* input) {
    SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
    ULONG attributes = 0;
    // The first call has no context to continue and receives the new one in context_; later calls
    // pass context_ in and let it be updated in place.
    const SECURITY_STATUS status = InitializeSecurityContextW(
        &credentials_, haveContext_ ? &context_ : nullptr, target_.empty() ? nullptr : target_.data(), RequestFlags,
        0, 0, input, 0, haveContext_ ? nullptr : &context_, &output, &attributes, nullptr);
    // A failed first call leaves no context, so the flag stays false and the destructor will not
    // delete one.
    if (!haveContext_ && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED)) haveContext_ = true;
    // The token is kept whatever the status, so an alert that comes with an error can still reach
    // the peer.
    if (token.pvBuffer != nullptr) {
      outgoing_.append(static_cast<const char*>(token.pvBuffer), token.cbBuffer);
      FreeContextBuffer(token.pvBuffer);
    }
    return status;
  }

  // Drops the input a step consumed: all of it, unless the extra buffer
  // names the unread bytes at its end.
  void KeepExtra(const SecBuffer& extra) {
    // Of 500 bytes with an extra count of 120, the first 380 are dropped. Only the count is used,
    // as the unread bytes always lie at the end.
    if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0 && extra.cbBuffer <= incoming_.size()) {
      incoming_.erase(0, incoming_.size() - extra.cbBuffer);
    } else {
      incoming_.clear();
    }
  }

  // Runs once Schannel reports the handshake complete. established_ is set last, so neither Read
  // nor Write can pass data before the certificate has been accepted.
  Result Establish() {
    SecPkgContext_ConnectionInfo connection{};
    if (QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK ||
        QueryContextAttributesW(&context_, SECPKG_ATTR_CONNECTION_INFO, &connection) != SEC_E_OK) {
      return Fail(TlsFault::ProtocolError, "the session's parameters are unavailable");
    }
    protocol_ = connection.dwProtocol;
    if (verify_) {
      PCCERT_CONTEXT presented = nullptr;
      if (QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &presented) != SEC_E_OK) {
        return Fail(TlsFault::CertificateRefused, "no certificate from the server");
      }
      // The query hands over a reference to the certificate, which this owner releases on each
      // return path.
      const CertContext certificate(presented);
      verification_ = CheckServerCertificate(certificate.get(), host_, extraRoots_.get());
      if (verification_.fault != TlsFault::None) {
        // Copied as it is, so Failure and VerificationResult agree on the fault and its detail.
        failure_ = verification_;
        return Result::Failed;
      }
    }
    SecPkgContext_CipherInfo cipher{};
    const bool named = QueryContextAttributesW(&context_, SECPKG_ATTR_CIPHER_INFO, &cipher) == SEC_E_OK;
    description_ = std::string(ProtocolName(protocol_)) + " " +
                   (named ? CipherSuiteName(cipher, connection.aiHash) : "unknown cipher");
    established_ = true;
    return Result::Done;
  }

  // Decrypts the next record of incoming_ into plain_; Done when one was taken.
  Result DecryptNext() {
    // A post-handshake exchange that is not finished takes the next input first; DecryptMessage
    // sees records again once PostHandshake has cleared the flag.
    if (postHandshake_ && !incoming_.empty()) return PostHandshake();
    if (incoming_.empty()) return Result::NeedInput;
    // DecryptMessage needs four buffers: it takes the record in the first and rewrites their types
    // to tell where header, text, trailer and unread bytes lie.
    SecBuffer parts[4] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc message{SECBUFFER_VERSION, 4, parts};
    const SECURITY_STATUS status = DecryptMessage(&context_, &message, 0, nullptr);
    // The record is not complete, so incoming_ is left untouched for the next try.
    if (status == SEC_E_INCOMPLETE_MESSAGE) return Result::NeedInput;
    if (status != SEC_E_OK && status != SEC_I_CONTEXT_EXPIRED && status != SEC_I_RENEGOTIATE) {
      return Fail(TlsFault::ProtocolError, StatusText("decryption failed", status));
    }
    // The plain text lies inside incoming_: copy it before the record is dropped.
    SecBuffer extra{0, SECBUFFER_EMPTY, nullptr};
    for (const SecBuffer& part : parts) {
      if (part.BufferType == SECBUFFER_DATA && part.cbBuffer > 0) {
        plain_.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
      } else if (part.BufferType == SECBUFFER_EXTRA) {
        extra = part;
      }
    }
    KeepExtra(extra);
    // Only noted here: Read hands out the text still in plain_ before it returns Closed.
    if (status == SEC_I_CONTEXT_EXPIRED) peerClosed_ = true;
    if (status != SEC_I_RENEGOTIATE) return Result::Done;
    // TLS 1.3 signals its messages after the handshake (tickets, key updates)
    // this way; under TLS 1.2 it is the server asking to renegotiate.
    if (!(protocol_ & SP_PROT_TLS1_3_CLIENT)) {
      return Fail(TlsFault::ProtocolError, "the server asked to renegotiate, which is refused");
    }
    // Set before the call because PostHandshake may lack input; the next DecryptNext then resumes
    // there instead of decrypting.
    postHandshake_ = true;
    return PostHandshake();
  }

  // Hands a TLS 1.3 message after the handshake to the handshake function.
  Result PostHandshake() {
    SecBuffer in[2] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
                       {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc input{SECBUFFER_VERSION, 2, in};
    const SECURITY_STATUS status = Step(&input);
    if (status == SEC_E_INCOMPLETE_MESSAGE) return Result::NeedInput;
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
      return Fail(TlsFault::ProtocolError, StatusText("post-handshake message refused", status));
    }
    // Reached only when the message was consumed; on an incomplete one the bytes have to stay.
    KeepExtra(in[1]);
    // SEC_I_CONTINUE_NEEDED leaves the flag set, so further input goes to the handshake function
    // too.
    if (status == SEC_E_OK) postHandshake_ = false;
    return Result::Done;
  }

  // Returns Failed so that a caller can record the fault and leave in one statement; clearing
  // established_ shuts Read and Write.
  Result Fail(TlsFault fault, std::string detail) {
    established_ = false;
    failure_ = {fault, std::move(detail)};
    return Result::Failed;
  }

  std::string host_;
  // Empty when the host is an address, in which case Step passes no server name.
  std::wstring target_;
  bool verify_;
  // Null unless verification is on and a CA file was given.
  CertStore extraRoots_;
  CredHandle credentials_{};
  CtxtHandle context_{};
  bool haveCredentials_ = false;
  bool haveContext_ = false;
  bool established_ = false;
  // True once a step got past an incomplete answer; the test of the first bytes is then skipped.
  bool answered_ = false;
  bool postHandshake_ = false;
  bool peerClosed_ = false;
  DWORD protocol_ = 0;
  // Filled by Establish; Write depends on it for the record layout and the largest chunk.
  SecPkgContext_StreamSizes sizes_{};
  // Received bytes not yet consumed, starting at a record boundary.
  std::string incoming_;
  std::string outgoing_;
  std::string plain_;
  // The text before this offset in plain_ has been delivered; when it equals the size, Read needs
  // another record.
  std::size_t plainStart_ = 0;
  std::string description_;
  TlsFailure verification_;
  TlsFailure failure_;
};

}  // namespace

// The session is returned even when its setup failed, so the caller learns of that from Handshake
// or Failure.
std::unique_ptr<TlsSession> NewTlsSession(const TlsSettings& settings) {
  return std::make_unique<SchannelSession>(settings);
}

}  // namespace nx::platform
