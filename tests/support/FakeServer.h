#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/LoopbackServer.h"

namespace nx::test {

// A scripted server on 127.0.0.1 for protocol tests. The script is a list of
// steps played in order on a thread: accept a connection, expect a line (or
// raw bytes), send a reply, stall, close or reset. Anything the client sends
// that the script does not expect is recorded as a failure; Finish() returns
// the failures, so a test asserts it is empty.
class FakeServer {
 public:
  FakeServer();
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t Port() const { return listener_.Port(); }
  // "127.0.0.1:port", for a client's Server.
  std::string Address() const;

  // Script steps. Replies get CR LF appended; Send sends bytes as they are.
  FakeServer& Accept();
  FakeServer& Expect(const std::string& line);
  FakeServer& ExpectBytes(const std::string& bytes);
  // Takes every line up to and including a line that is a lone "."; each is
  // recorded (as sent, stuffed dots kept) for Received().
  FakeServer& ExpectDataBlock();
  // Take one TLS record of the kind, whatever its content (a client's hello,
  // an alert); recorded as "<TLS handshake>" or "<TLS alert>".
  FakeServer& ExpectTlsHandshake();
  FakeServer& ExpectTlsAlert();
  FakeServer& Reply(const std::string& line);
  FakeServer& Send(const std::string& bytes);
  FakeServer& Stall(int milliseconds);
  // Sends bytes two at a time, one pair every intervalMs, until the client
  // closes the connection; a client that takes them all is a failure.
  FakeServer& TrickleUntilClosed(const std::string& bytes, int intervalMs);
  FakeServer& CloseConnection();
  FakeServer& ResetConnection();
  // Waits until the client has closed the connection.
  FakeServer& ExpectClose();

  // Starts playing the script; steps must not be added afterwards.
  void Start();
  // Stops the server (after waiting for the script to end) and returns the failures.
  std::vector<std::string> Finish();
  // Every line the client sent, in order.
  std::vector<std::string> Received();

 private:
  struct Step {
    enum class Kind {
      Accept, Expect, ExpectBytes, ExpectDataBlock, ExpectTlsRecord, Send, Stall, Trickle, Close, Reset, ExpectClose
    } kind;
    std::string text;
    int milliseconds = 0;
  };

  void Run();
  bool Play(const Step& step);
  // Reads until the buffer holds count bytes or the wait ends; false on close or time-out.
  bool Fill(std::size_t count);
  bool ReadLine(std::string& line);
  bool Trickle(const Step& step);
  void Fail(const std::string& what);
  void WatchForUnexpected();

  platform::LoopbackListener listener_;
  platform::LoopbackConnection connection_;
  std::vector<Step> script_;
  std::string input_;
  std::thread thread_;
  std::atomic<bool> scriptDone_{false};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> failures_;
  std::vector<std::string> received_;
};

}  // namespace nx::test
