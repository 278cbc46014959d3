// TlsSession on OpenSSL: the session reads from and writes to two memory
// buffers, which the caller fills and empties with its own socket calls.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <utility>

#include "platform/TlsSession.h"

namespace nx::platform {

namespace {

struct ContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SessionFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// The library's reason for the oldest error of this thread, and a clean queue.
std::string TakeLibraryReason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
  return reason != nullptr ? reason : "handshake failed";
}

class OpenSslSession final : public TlsSession {
 public:
  explicit OpenSslSession(const TlsSettings& settings) : verify_(settings.verifyServer) {
    ERR_clear_error();
    context_.reset(SSL_CTX_new(TLS_client_method()));
    if (!context_) {
      Fail(TlsFault::ProtocolError, TakeLibraryReason());
      return;
    }
    SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context_.get(), SSL_OP_NO_RENEGOTIATION);
    if (settings.verifyServer) {
      SSL_CTX_set_verify(context_.get(), SSL_VERIFY_PEER, nullptr);
      SSL_CTX_set_default_verify_paths(context_.get());
      // The file's certificates are added to the default ones and do not replace them.
      if (!settings.caFile.empty() &&
          SSL_CTX_load_verify_locations(context_.get(), settings.caFile.c_str(), nullptr) != 1) {
        ERR_clear_error();
        Fail(TlsFault::CAFileUnreadable, settings.caFile);
        return;
      }
    } else {
      SSL_CTX_set_verify(context_.get(), SSL_VERIFY_NONE, nullptr);
    }
    ssl_.reset(SSL_new(context_.get()));
    if (!ssl_) {
      Fail(TlsFault::ProtocolError, TakeLibraryReason());
      return;
    }
    // Both buffers belong to the session once set; an empty input buffer means "wait".
    incoming_ = BIO_new(BIO_s_mem());
    outgoing_ = BIO_new(BIO_s_mem());
    // With -1 an empty buffer reads as "try again", which Outcome turns into NeedInput; with 0 it
    // would read as the end of the stream.
    BIO_set_mem_eof_return(incoming_, -1);
    SSL_set_bio(ssl_.get(), incoming_, outgoing_);
    SSL_set_connect_state(ssl_.get());
    const char* host = settings.host.c_str();
    // An address is checked as an address; a name is also sent to pick the certificate.
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl_.get());
    // The call succeeds only for text that is an IP address, which is how names are told apart.
    // Its failure leaves an error in the queue, to be cleared.
    if (X509_VERIFY_PARAM_set1_ip_asc(check, host) != 1) {
      ERR_clear_error();
      SSL_set_tlsext_host_name(ssl_.get(), host);
      if (settings.verifyServer) SSL_set1_host(ssl_.get(), host);
    }
  }

  void PutReceived(const char* data, std::size_t size) override {
    if (incoming_ != nullptr && size > 0) BIO_write(incoming_, data, static_cast<int>(size));
  }

  // Needed after a Read as well as after Handshake, Write and Close, since reading can produce
  // replies of the protocol itself. After a failed handshake, an alert for the peer may be waiting
  // here.
  std::string TakeOutgoing() override {
    std::string bytes;
    if (outgoing_ == nullptr) return bytes;
    bytes.resize(BIO_ctrl_pending(outgoing_));
    if (bytes.empty()) return bytes;
    const int taken = BIO_read(outgoing_, bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max(taken, 0)));
    return bytes;
  }

  Result Handshake() override {
    // Also keeps a session whose setup failed from using a null ssl_.
    if (failure_.fault != TlsFault::None) return Result::Failed;
    // SSL_get_error looks at the thread's error queue as well as the return value, so a leftover
    // error from other work would make this step look fatal. Read and Write clear it for the same
    // reason.
    ERR_clear_error();
    const int done = SSL_connect(ssl_.get());
    if (done == 1) {
      established_ = true;
      return Result::Done;
    }
    return Outcome(done);
  }

  Result Read(char* buffer, std::size_t size, std::size_t& count) override {
    count = 0;
    if (!established_) return Result::Failed;
    ERR_clear_error();
    if (SSL_read_ex(ssl_.get(), buffer, size, &count) == 1) return Result::Done;
    return Outcome(0);
  }

  Result Write(const char* data, std::size_t size) override {
    if (!established_) return Result::Failed;
    ERR_clear_error();
    std::size_t written = 0;
    // Partial writes are not enabled, so success means that all the data was taken and the count
    // needs no check. An empty write succeeds without calling the library.
    if (size == 0 || SSL_write_ex(ssl_.get(), data, size, &written) == 1) return Result::Done;
    return Outcome(0);
  }

  bool PlainPending() const override {
    return SSL_has_pending(ssl_.get()) == 1 || (incoming_ != nullptr && BIO_ctrl_pending(incoming_) > 0);
  }

  void Close() override {
    if (!established_) return;
    established_ = false;
    // Puts the closing notice into the outgoing buffer, where TakeOutgoing must fetch it; the
    // peer's own notice is not awaited.
    SSL_shutdown(ssl_.get());
    ERR_clear_error();
  }

  std::string PeerDescription() const override {
    if (!ssl_ || !SSL_is_init_finished(ssl_.get())) return {};
    return std::string(SSL_get_version(ssl_.get())) + " " +
           SSL_CIPHER_standard_name(SSL_get_current_cipher(ssl_.get()));
  }

  TlsFailure VerificationResult() const override {
    if (!ssl_ || !verify_) return {};
    // Before a certificate has been checked the library reports X509_V_OK, so an early call
    // returns no fault.
    const long result = SSL_get_verify_result(ssl_.get());
    if (result == X509_V_OK) return {};
    if (result == X509_V_ERR_HOSTNAME_MISMATCH || result == X509_V_ERR_IP_ADDRESS_MISMATCH) {
      return {TlsFault::HostNameMismatch, {}};
    }
    return {TlsFault::CertificateRefused, X509_verify_cert_error_string(result)};
  }

  TlsFailure Failure() const override { return failure_; }

 private:
  // The result of a step that did not succeed, from the library's error code.
  Result Outcome(int returned) {
    switch (SSL_get_error(ssl_.get(), returned)) {
      case SSL_ERROR_WANT_READ:
        return Result::NeedInput;
      case SSL_ERROR_ZERO_RETURN:
        // The peer has sent its closing notice. established_ stays set, so Close can still answer
        // with ours.
        return Result::Closed;
      // Wanting to write is not expected, because the outgoing memory buffer grows as needed;
      // whatever else arrives here ends the session.
      default:
        break;
    }
    established_ = false;
    // A refused certificate appears in the error queue only as a general handshake error, so the
    // verification result is asked first for the precise cause, such as a host name mismatch.
    const TlsFailure verification = VerificationResult();
    if (verification.fault != TlsFault::None) {
      ERR_clear_error();
      failure_ = verification;
    } else {
      Fail(TlsFault::ProtocolError, TakeLibraryReason());
    }
    return Result::Failed;
  }

  void Fail(TlsFault fault, std::string detail) { failure_ = {fault, std::move(detail)}; }

  std::unique_ptr<SSL_CTX, ContextFree> context_;
  std::unique_ptr<SSL, SessionFree> ssl_;
  bool verify_;
  // Plain pointers, because ssl_ frees both buffers. They stay null when setup fails before they
  // are made, which PutReceived and TakeOutgoing check.
  BIO* incoming_ = nullptr;
  BIO* outgoing_ = nullptr;
  bool established_ = false;
  TlsFailure failure_;
};

}  // namespace

// Never returns null: a setup failure stays in the session, to be read through Failure.
std::unique_ptr<TlsSession> NewTlsSession(const TlsSettings& settings) {
  return std::make_unique<OpenSslSession>(settings);
}

}  // namespace nx::platform
