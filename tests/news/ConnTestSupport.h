#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FakeServer.h"
#include "news/NNTPAuto.h"

namespace nx::test {

// A news object talking to a scripted server; End() destroys the object
// (which says QUIT when connected) and returns the server's failures.
struct ConnSession {
  FakeServer server;
  std::unique_ptr<TConn> conn = std::make_unique<TConn>();

  // Accepts and greets.
  FakeServer& Greeted() { return server.Accept().Reply("200 fake ready"); }
  // Accepts, greets and answers GROUP for group with 25 articles numbered 1 to 25.
  FakeServer& InGroup(const std::string& group = "test.one") {
    return Greeted().Expect("GROUP " + group).Reply("211 25 1 25 " + group);
  }
  void Start() {
    server.Start();
    conn->SetServer(server.Address());
  }
  std::vector<std::string> End() {
    conn.reset();
    return server.Finish();
  }
};

}  // namespace nx::test
