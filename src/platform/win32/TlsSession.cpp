// TLS on Windows is not bound yet: every session fails its first step with a
// reason the connection reports, so a script asking for encryption gets a
// clear error and nothing goes out in the clear.
#include "platform/TlsSession.h"

namespace nx::platform {
namespace {

class UnavailableSession final : public TlsSession {
 public:
  void PutReceived(const char*, std::size_t) override {}
  std::string TakeOutgoing() override { return {}; }
  Result Handshake() override { return Result::Failed; }
  Result Read(char*, std::size_t, std::size_t& count) override {
    count = 0;
    return Result::Failed;
  }
  Result Write(const char*, std::size_t) override { return Result::Failed; }
  void Close() override {}
  std::string PeerDescription() const override { return {}; }
  TlsFailure VerificationResult() const override { return {}; }
  TlsFailure Failure() const override { return {TlsFault::ProtocolError, "TLS is not available in this build"}; }
};

}  // namespace

std::unique_ptr<TlsSession> NewTlsSession(const TlsSettings&) { return std::make_unique<UnavailableSession>(); }

}  // namespace nx::platform
