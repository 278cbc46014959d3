// Encrypted sessions against the scripted server: what is sent before the
// handshake, refusals of STARTTLS and handshakes that go wrong. A successful
// handshake needs a real TLS server and is covered end to end.
#include <gtest/gtest.h>

#include <functional>

#include "ConnTestSupport.h"

namespace nx {
namespace {

using test::ConnSession;
using test::FakeServer;

// Verification is on from the start, so turning on encryption alone also checks the certificate.
// None of the setters connects.
TEST(ConnTlsState, ANewObjectIsUnencryptedAndVerifies) {
  TConn conn;
  EXPECT_EQ(conn.Encryption(), 0);
  EXPECT_TRUE(conn.VerifyServer());
  EXPECT_EQ(conn.CAFile(), "");
  EXPECT_EQ(conn.SecurityInfo(), "");
  conn.SetEncryption(2);
  conn.SetVerifyServer(false);
  conn.SetCAFile("/etc/news/ca.pem");
  EXPECT_EQ(conn.Encryption(), 2);
  EXPECT_FALSE(conn.VerifyServer());
  EXPECT_EQ(conn.CAFile(), "/etc/news/ca.pem");
  EXPECT_FALSE(conn.Connected());
}

// The values sit just outside the range 0 to 2. Nothing needs to listen at the address, since the
// complaint is about the setting and not about a failed connection.
TEST(ConnTlsState, AnUnknownEncryptionIsRefusedBeforeConnecting) {
  for (const std::int16_t encryption : {3, -1}) {
    TConn conn;
    conn.SetServer("127.0.0.1:9");
    conn.SetEncryption(encryption);
    EXPECT_FALSE(conn.SetNewsgroup("test.one"));
    EXPECT_EQ(conn.Response(), "Encryption must be 0, 1 or 2");
  }
}

struct FailureCase {
  const char* name;
  std::int16_t encryption;
  // Fills in the server's script, and must run before Start.
  std::function<void(ConnSession&)> script;
  std::string response;  // expected start of Response
  std::vector<std::string> received;  // every line the server got
};

std::vector<FailureCase> FailureCases() {
  // The inner lambda copies reply because it is called long after this one has returned.
  const auto refused = [](const std::string& reply) {
    return [reply](ConnSession& s) { s.Greeted().Expect("STARTTLS").Reply(reply).ExpectClose(); };
  };
  // Entries in angle brackets are the server's markers for TLS traffic, which has no text lines to
  // record. In the stalled case the client's time-out of 1 expires well within the wait of 3500.
  return {
      {"StartTlsRefusedWith580", 2, refused("580 Can not initiate TLS negotiation"),
       "STARTTLS refused: 580 Can not initiate TLS negotiation", {"STARTTLS"}},
      {"StartTlsUnknownWith502", 2, refused("502 Command unavailable"), "STARTTLS refused: 502 Command unavailable",
       {"STARTTLS"}},
      {"LinesInjectedBehindTheGoAhead", 2,
       [](ConnSession& s) {
         // Both lines go out in one Send, so the second can already be buffered when the go-ahead
         // is read. It arrived unencrypted, so the client must end the session and not take it for
         // a reply inside TLS.
         s.Greeted().Expect("STARTTLS").Send("382 Continue with TLS negotiation\r\n281 Authentication accepted\r\n")
             .ExpectClose();
       },
       "Unexpected data before the TLS handshake", {"STARTTLS"}},
      {"PlainGreetingInsteadOfAHandshake", 1,
       [](ConnSession& s) { s.server.Accept().ExpectTlsHandshake().Reply("200 fake ready").ExpectClose(); },
       "TLS failed: ", {"<TLS handshake>"}},
      {"GarbageAfterTheGoAhead", 2,
       [](ConnSession& s) {
         // The length is given explicitly because the data contains a zero byte, at which a plain
         // conversion from the literal would stop.
         s.Greeted().Expect("STARTTLS").Reply("382 Continue with TLS negotiation").ExpectTlsHandshake()
             .Send(std::string("\x16\x03\x03\x00\x05garbage and more garbage", 30)).ExpectTlsAlert().ExpectClose();
       },
       "TLS failed: ", {"STARTTLS", "<TLS handshake>", "<TLS alert>"}},
      {"ClosedDuringTheHandshake", 1,
       [](ConnSession& s) { s.server.Accept().ExpectTlsHandshake().Send("\x16\x03\x03\x01").CloseConnection(); },
       "Connection closed during the TLS handshake", {"<TLS handshake>"}},
      {"StalledHandshake", 1,
       [](ConnSession& s) { s.server.Accept().ExpectTlsHandshake().Stall(3500).ExpectClose(); },
       "Operation timed out", {"<TLS handshake>"}},
  };
}

class ConnTlsFailure : public ::testing::TestWithParam<FailureCase> {};

// The session ends with the reason, and nothing, least of all the password,
// went out in the clear.
TEST_P(ConnTlsFailure, EndsTheConnectionWithTheReason) {
  const FailureCase& c = GetParam();
  ConnSession s;
  c.script(s);
  s.Start();
  // Credentials are set in every case so that an early login would show up as an AUTHINFO line in
  // the record.
  s.conn->SetEncryption(c.encryption);
  s.conn->SetUserName("reader");
  s.conn->SetPassword("secret");
  s.conn->SetTimeOut(1);
  EXPECT_FALSE(s.conn->SetNewsgroup("test.one"));
  // A prefix is enough, since "TLS failed: " is followed by varying detail.
  EXPECT_EQ(s.conn->Response().rfind(c.response, 0), 0u) << s.conn->Response();
  EXPECT_FALSE(s.conn->Connected());
  EXPECT_EQ(s.conn->SecurityInfo(), "");
  EXPECT_EQ(s.End(), std::vector<std::string>{});
  // The whole record is compared, so a stray AUTHINFO, GROUP or even QUIT would fail the test. It
  // is read after End, when the server has finished.
  EXPECT_EQ(s.server.Received(), c.received);
}

// The table is built when the tests are registered, but each script lambda runs only inside its
// own test.
INSTANTIATE_TEST_SUITE_P(Cases, ConnTlsFailure, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
