#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "nntp/NNTP.h"

namespace nx::test {

// A client of the fake server; the test scripts the whole exchange, the goodbye included.
struct FakeClientSession {
  FakeServer server;
  std::unique_ptr<TnxNNTP> client = std::make_unique<TnxNNTP>();

  // Accepts and greets.
  FakeServer& Greeted(const std::string& greeting = "200 fake ready") { return server.Accept().Reply(greeting); }
  void Start() {
    server.Start();
    client->Server = server.Address();
  }
  // Destroys the client (QUIT) and returns the server's failures.
  std::vector<std::string> End() {
    client.reset();
    return server.Finish();
  }
};

}  // namespace nx::test
