#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The client side of a TLS session that does no input or output of its own:
// the caller moves the bytes between it and its socket, so its waits, time-outs
// and cancelling stay the caller's. Each platform supplies NewTlsSession from
// its own TLS library.
namespace nx::platform {

struct TlsSettings {
  // The name or dotted address the server's certificate must carry.
  std::string host;
  // Whether the certificate chain and the name are checked at all.
  bool verifyServer = true;
  // A PEM file of roots trusted besides the system's; "" for none.
  std::string caFile;
};

// Why a session step failed.
enum class TlsFault {
  None,
  CertificateRefused,  // detail: why the chain was refused
  HostNameMismatch,
  CAFileUnreadable,    // detail: the file
  ProtocolError,       // detail: the library's reason
};

struct TlsFailure {
  TlsFault fault = TlsFault::None;
  std::string detail;
};

class TlsSession {
 public:
  // Done: the step is complete. NeedInput: it waits for more bytes from the
  // peer (PutReceived). Closed: the peer ended the session. Failed: see Failure.
  enum class Result { Done, NeedInput, Closed, Failed };

  virtual ~TlsSession() = default;

  // Bytes received from the peer, in order.
  virtual void PutReceived(const char* data, std::size_t size) = 0;
  // Everything the session has for the peer since the last call.
  virtual std::string TakeOutgoing() = 0;

  // Advances the handshake; Done once the session is established.
  virtual Result Handshake() = 0;
  // Up to size plain bytes into buffer; count says how many (Done only).
  virtual Result Read(char* buffer, std::size_t size, std::size_t& count) = 0;
  // Encrypts all of data for TakeOutgoing.
  virtual Result Write(const char* data, std::size_t size) = 0;
  // Whether a Read may answer without more from the peer: the session holds
  // decrypted bytes, received ones not yet decrypted, or the peer's end.
  virtual bool PlainPending() const = 0;
  // Queues the closing alert of an established session; nothing otherwise.
  virtual void Close() = 0;

  // Protocol and cipher of the established session, e.g. "TLSv1.3 TLS_AES_256_GCM_SHA384".
  virtual std::string PeerDescription() const = 0;
  // What the check of the server's certificate found; None when it was
  // accepted or not checked.
  virtual TlsFailure VerificationResult() const = 0;
  // Why the last step gave Failed.
  virtual TlsFailure Failure() const = 0;
};

// A session of this platform's TLS library: TLS 1.2 at least, no renegotiation.
std::unique_ptr<TlsSession> NewTlsSession(const TlsSettings& settings);

}  // namespace nx::platform
