#pragma once

// The real news server that ./test starts on loopback (NNTP_HOST, NNTP_PORT,
// NNTP_AUTH_PORT, NNTP_USER, NNTP_PASS); tests are skipped when no server is
// configured or reachable.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "nntp/NNTP.h"

namespace nx::test {

inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class NNTPServer : public testing::Test {
 protected:
  void SetUp() override {
    host_ = Env("NNTP_HOST");
    port_ = Env("NNTP_PORT");
    authPort_ = Env("NNTP_AUTH_PORT");
    if (host_.empty() || port_.empty()) GTEST_SKIP() << "NNTP_HOST/NNTP_PORT not set: no news server to talk to";
    TnxNNTP probe;
    probe.Server = host_ + ":" + port_;
    probe.SetTimeOut(3);
    try {
      probe.EnsureConnected();
    } catch (const Exception& error) {
      GTEST_SKIP() << "no news server reachable at " << probe.Server << ": " << error.what();
    }
  }

  std::unique_ptr<TnxNNTP> Client(bool authPort = false) {
    auto client = std::make_unique<TnxNNTP>();
    client->Server = host_ + ":" + (authPort ? authPort_ : port_);
    client->SetTimeOut(10);
    return client;
  }

  std::string host_, port_, authPort_;
};

}  // namespace nx::test
