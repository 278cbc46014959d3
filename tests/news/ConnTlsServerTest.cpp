// Encrypted sessions end to end against the real news server on loopback: TLS
// from the first byte on NNTP_TLS_PORT and STARTTLS on the other ports, the
// server's certificate signed by the authority in NNTP_CA_FILE. Skipped when
// no such server is configured.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "news/NNTPAuto.h"

namespace nx {
namespace {

// An unset variable becomes an empty string, since building a std::string from a null pointer is
// undefined. Callers therefore test with empty() and cannot tell unset from empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The time in microseconds separates runs, and the counter separates calls within one run that
// fall in the same microsecond. A tag looks like 1700000000000000.1.
std::string UniqueTag() {
  static int counter = 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "." +
         std::to_string(++counter);
}

// "TLSv1.2 " or "TLSv1.3 " and one standard cipher name.
bool IsSecurityInfo(const std::string& text) {
  // Both prefixes are 12 characters long, so a size above 12 demands something after TLS_. The
  // search for a space starts at 8, just past the separator at 7: "TLSv1.3 TLS_AES_128_GCM_SHA256"
  // passes, and a second word would fail.
  const bool version = text.rfind("TLSv1.2 TLS_", 0) == 0 || text.rfind("TLSv1.3 TLS_", 0) == 0;
  return version && text.size() > 12 && text.find(' ', 8) == std::string::npos;
}

// Binary mode keeps the CR LF pairs that the log checks look for. A file that cannot be opened
// yields an empty string, so those checks fail instead of crashing.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Skipping in SetUp also keeps the test body from running. NNTP_PORT is read but not demanded
// here.
class ConnTlsServer : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = Env("NNTP_HOST");
    port_ = Env("NNTP_PORT");
    tlsPort_ = Env("NNTP_TLS_PORT");
    caFile_ = Env("NNTP_CA_FILE");
    if (host_.empty() || tlsPort_.empty() || caFile_.empty()) {
      GTEST_SKIP() << "NNTP_HOST/NNTP_TLS_PORT/NNTP_CA_FILE not set: no TLS news server to talk to";
    }
  }

  // Returns an object that is configured but not yet connected; the connection is made by the
  // first member that needs the server. An empty host stands for NNTP_HOST, and certificate
  // settings are left to the caller.
  std::unique_ptr<TConn> Conn(std::int16_t encryption, const std::string& port, const std::string& host = "") {
    auto conn = std::make_unique<TConn>();
    conn->SetServer((host.empty() ? host_ : host) + ":" + port);
    conn->SetEncryption(encryption);
    conn->SetTimeOut(20);
    return conn;
  }

  std::string host_, port_, tlsPort_, caFile_;
};

// One way of reaching the server encrypted.
struct Form {
  const char* name;
  std::int16_t encryption;
  // Holds the variable's name and not its value, so it is looked up when the test runs and can be
  // named in the skip message.
  const char* portVariable;
  bool authenticate;
};

// ConnTlsServer already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ConnTlsSession : public ConnTlsServer, public ::testing::WithParamInterface<Form> {
 protected:
  std::unique_ptr<TConn> Secure() {
    const Form& form = GetParam();
    auto conn = Conn(form.encryption, Env(form.portVariable));
    conn->SetCAFile(caFile_);
    if (form.authenticate) {
      conn->SetUserName(Env("NNTP_USER"));
      conn->SetPassword(Env("NNTP_PASS"));
    }
    return conn;
  }
};

// Runs one whole session per form. The inner block destroys conn before the log is read, so the
// file is complete by then.
TEST_P(ConnTlsSession, ReadsWalksFetchesAndPostsOverTls) {
  if (Env(GetParam().portVariable).empty()) GTEST_SKIP() << GetParam().portVariable << " not set";
  test::TempDir files;
  const std::string attached(5000, '\x7f');
  // The test picks the Message-ID itself so that it can fetch exactly this article later, whatever
  // else the group holds. It must be new on each run, because news servers refuse an ID they
  // already have.
  const std::string id = "<tls." + UniqueTag() + "@newsvane.test>";
  const std::string log = files.File("session.log");
  std::string info;
  {
    auto conn = Secure();
    conn->SetNNTPLog(log);
    EXPECT_EQ(conn->SecurityInfo(), "");

    // A post with a file.
    conn->PrepareToPost();
    conn->SetFromAddress("tester@newsvane.test");
    conn->SetGroups("test.one");
    conn->SetSubject("Over TLS " + id);
    conn->SetBodyText("sent encrypted");
    ASSERT_TRUE(conn->AddExtraHeader("Message-ID: " + id));
    ASSERT_TRUE(conn->AddAttachment(files.Write("block.bin", attached)));
    ASSERT_TRUE(conn->PostArticle()) << conn->Response();
    // Read after the post, when the handshake is over; the same text must appear in the log
    // further down.
    info = conn->SecurityInfo();
    EXPECT_TRUE(IsSecurityInfo(info)) << info;

    // The group, a walk and two header pages.
    ASSERT_TRUE(conn->SetNewsgroup("test.bench")) << conn->Response();
    const std::int32_t first = conn->FirstArticle();
    ASSERT_TRUE(conn->NextArticle()) << conn->Response();
    // Only a larger number is required, since article numbers in a group may have gaps. Stepping
    // back must land exactly on first again.
    EXPECT_GT(conn->CurrentArticle(), first);
    ASSERT_TRUE(conn->PreviousArticle()) << conn->Response();
    EXPECT_EQ(conn->CurrentArticle(), first);
    // The second call carries on where the first stopped. If the first page holds 1 to 100, its
    // row 99 starts with 100 and the second page must start with 101.
    const platform::TVariant page1 = conn->GetNextArticleHeaders(100);
    const platform::TVariant page2 = conn->GetNextArticleHeaders(100);
    ASSERT_EQ(page1.UpperBound(), 100);
    ASSERT_EQ(page2.UpperBound(), 100);
    EXPECT_EQ(page1.AsArray()[0].AsArray()[0].AsInt32(), first);
    EXPECT_EQ(page2.AsArray()[0].AsArray()[0].AsInt32(), page1.AsArray()[99].AsArray()[0].AsInt32() + 1);

    // The post read back, its file byte for byte.
    ASSERT_TRUE(conn->SetNewsgroup("test.one")) << conn->Response();
    ASSERT_TRUE(conn->GetArticleByID(id)) << conn->Response();
    // The body was set without a line ending and comes back with CR LF, as articles travel in
    // whole lines.
    EXPECT_EQ(conn->BodyText(), "sent encrypted\r\n");
    ASSERT_EQ(conn->AttachmentCount(), 1);
    test::TempDir saved;
    conn->SetAttachmentDirectory(saved.Path().string());
    // Attachments are numbered from 1.
    ASSERT_TRUE(conn->SaveAttachment(1)) << conn->Response();
    EXPECT_EQ(saved.Read("block.bin"), attached);
  }
  const std::string written = ReadAll(log);
  // The added newline lets one search match the entry at the start of any line, including the
  // first line of the log.
  EXPECT_NE(("\n" + written).find("\nTLS started: " + info + "\r\n"), std::string::npos) << written;
  if (GetParam().authenticate) {
    // The command has to be logged but the password must not be. NNTP_PASS must be set for this
    // form, as an empty string would be found at position 0.
    EXPECT_NE(written.find("AUTHINFO PASS"), std::string::npos) << written;
    EXPECT_EQ(written.find(Env("NNTP_PASS")), std::string::npos) << written;
  }
  if (GetParam().encryption == 2) {
    // If STARTTLS were missing, find would return npos, the largest value, and the comparison
    // would fail as it should.
    EXPECT_LT(written.find("STARTTLS"), written.find("TLS started"));
  }
}

// The plain connection supplies the expected values, so the test needs no knowledge of the
// articles. Starting from article 1 it would compare 1, 2 and 3; these numbers must exist in the
// group.
TEST_P(ConnTlsSession, LargeArticlesArriveAsOverAPlainConnection) {
  if (Env(GetParam().portVariable).empty() || port_.empty()) GTEST_SKIP() << "ports not set";
  auto plain = Conn(0, port_);
  auto secure = Secure();
  ASSERT_TRUE(plain->SetNewsgroup("test.big")) << plain->Response();
  ASSERT_TRUE(secure->SetNewsgroup("test.big")) << secure->Response();
  for (std::int32_t n = plain->FirstArticle(); n < plain->FirstArticle() + 3; ++n) {
    ASSERT_TRUE(plain->GetArticleByNumber(n)) << plain->Response();
    ASSERT_TRUE(secure->GetArticleByNumber(n)) << secure->Response();
    EXPECT_EQ(secure->MessageID(), plain->MessageID());
    EXPECT_EQ(secure->BodyText(), plain->BodyText());
    ASSERT_EQ(secure->AttachmentCount(), plain->AttachmentCount());
    ASSERT_GE(plain->AttachmentCount(), 1);
    // AttFileSize describes the attachment last asked about, so both objects must load number 1
    // first.
    ASSERT_TRUE(plain->GetAttachmentInfo(1));
    ASSERT_TRUE(secure->GetAttachmentInfo(1));
    // A TLS record carries at most 16384 bytes of plaintext, so a file above 50000 bytes needs at
    // least four records and tests reassembly.
    EXPECT_GT(plain->AttFileSize(), 50000);
    EXPECT_EQ(secure->AttFileSize(), plain->AttFileSize());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ConnTlsSession,
                         ::testing::Values(Form{"TlsFromTheFirstByte", 1, "NNTP_TLS_PORT", false},
                                           Form{"StartTls", 2, "NNTP_PORT", false},
                                           Form{"StartTlsWithAuthentication", 2, "NNTP_AUTH_PORT", true}),
                         [](const ::testing::TestParamInfo<Form>& info) { return info.param.name; });

// How the server's certificate is judged.
struct CertificateCase {
  const char* name;
  std::int16_t encryption;
  const char* host;  // "" for NNTP_HOST
  bool verify;
  const char* caFile;  // "ca" for NNTP_CA_FILE
  const char* refusal;  // expected start of Response; "" when accepted
};

class ConnTlsCertificate : public ConnTlsServer, public ::testing::WithParamInterface<CertificateCase> {};

TEST_P(ConnTlsCertificate, IsAcceptedOrRefusedWithTheReason) {
  const CertificateCase& c = GetParam();
  // Encryption 1 needs the port that speaks TLS at once; 2 starts in plain text on the ordinary
  // port.
  auto conn = Conn(c.encryption, c.encryption == 1 ? tlsPort_ : port_, c.host);
  conn->SetVerifyServer(c.verify);
  // The marker is swapped for the real path, known only at run time. Converting to std::string
  // compares the text, where comparing two const char* would compare addresses.
  conn->SetCAFile(std::string(c.caFile) == "ca" ? caFile_ : c.caFile);
  const bool selected = conn->SetNewsgroup("test.one");
  if (*c.refusal == '\0') {
    EXPECT_TRUE(selected) << conn->Response();
    EXPECT_FALSE(conn->SecurityInfo().empty());
  } else {
    EXPECT_FALSE(selected);
    // Only the start is compared, because the verification message continues with a detailed
    // reason.
    EXPECT_EQ(conn->Response().rfind(c.refusal, 0), 0u) << conn->Response();
    EXPECT_FALSE(conn->Connected());
    EXPECT_EQ(conn->SecurityInfo(), "");
  }
}

// Each refusal has a counterpart that differs in one setting: adding the CA file cures the unknown
// authority, and switching verification off lets localhost through despite the name mismatch.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnTlsCertificate,
    ::testing::Values(
        CertificateCase{"UnknownAuthority", 1, "", true, "", "certificate verify failed: "},
        CertificateCase{"UnknownAuthorityAfterStartTls", 2, "", true, "", "certificate verify failed: "},
        CertificateCase{"AuthorityFromCAFile", 1, "", true, "ca", ""},
        CertificateCase{"AuthorityFromCAFileAfterStartTls", 2, "", true, "ca", ""},
        CertificateCase{"NameTheCertificateLacks", 1, "localhost", true, "ca", "host name mismatch"},
        CertificateCase{"NotVerified", 1, "", false, "", ""},
        CertificateCase{"NotVerifiedUnderAnotherName", 1, "localhost", false, "", ""},
        CertificateCase{"UnreadableCAFile", 1, "", true, "/nonexistent/ca.pem",
                        "Cannot read the CA file /nonexistent/ca.pem"}),
    [](const ::testing::TestParamInfo<CertificateCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nx
