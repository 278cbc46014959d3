#include "FakeServer.h"

#include <chrono>

namespace nx::test {

namespace {

constexpr int StepWaitMs = 10000;
constexpr int PollMs = 20;

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 32) {
      out += "\\x" + std::to_string(static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

FakeServer::FakeServer() = default;

FakeServer::~FakeServer() {
  if (thread_.joinable()) Finish();
}

std::string FakeServer::Address() const { return "127.0.0.1:" + std::to_string(Port()); }

FakeServer& FakeServer::Accept() {
  script_.push_back({Step::Kind::Accept, {}, 0});
  return *this;
}

FakeServer& FakeServer::Expect(const std::string& line) {
  script_.push_back({Step::Kind::Expect, line, 0});
  return *this;
}

FakeServer& FakeServer::ExpectBytes(const std::string& bytes) {
  script_.push_back({Step::Kind::ExpectBytes, bytes, 0});
  return *this;
}

FakeServer& FakeServer::ExpectDataBlock() {
  script_.push_back({Step::Kind::ExpectDataBlock, {}, 0});
  return *this;
}

// The step's text is the record type byte.
FakeServer& FakeServer::ExpectTlsHandshake() {
  script_.push_back({Step::Kind::ExpectTlsRecord, "\x16", 0});
  return *this;
}

FakeServer& FakeServer::ExpectTlsAlert() {
  script_.push_back({Step::Kind::ExpectTlsRecord, "\x15", 0});
  return *this;
}

FakeServer& FakeServer::Reply(const std::string& line) { return Send(line + "\r\n"); }

FakeServer& FakeServer::Send(const std::string& bytes) {
  script_.push_back({Step::Kind::Send, bytes, 0});
  return *this;
}

FakeServer& FakeServer::Stall(int milliseconds) {
  script_.push_back({Step::Kind::Stall, {}, milliseconds});
  return *this;
}

FakeServer& FakeServer::TrickleUntilClosed(const std::string& bytes, int intervalMs) {
  script_.push_back({Step::Kind::Trickle, bytes, intervalMs});
  return *this;
}

FakeServer& FakeServer::CloseConnection() {
  script_.push_back({Step::Kind::Close, {}, 0});
  return *this;
}

FakeServer& FakeServer::ResetConnection() {
  script_.push_back({Step::Kind::Reset, {}, 0});
  return *this;
}

FakeServer& FakeServer::ExpectClose() {
  script_.push_back({Step::Kind::ExpectClose, {}, 0});
  return *this;
}

void FakeServer::Start() { thread_ = std::thread([this] { Run(); }); }

std::vector<std::string> FakeServer::Finish() {
  if (thread_.joinable()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepWaitMs);
    while (!scriptDone_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!scriptDone_) Fail("script not finished");
    stop_ = true;
    thread_.join();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

std::vector<std::string> FakeServer::Received() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void FakeServer::Fail(const std::string& what) {
  const std::lock_guard<std::mutex> lock(mutex_);
  failures_.push_back(what);
}

bool FakeServer::Fill(std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepWaitMs);
  char buffer[65536];
  while (input_.size() < count) {
    if (stop_ || std::chrono::steady_clock::now() >= deadline) return false;
    const long got = connection_.Receive(buffer, sizeof buffer, PollMs);
    if (got == 0) return false;
    if (got > 0) input_.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool FakeServer::ReadLine(std::string& line) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StepWaitMs);
  for (;;) {
    const auto end = input_.find("\r\n");
    if (end != std::string::npos) {
      line = input_.substr(0, end);
      input_.erase(0, end + 2);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline || !Fill(input_.size() + 1)) return false;
  }
}

bool FakeServer::Trickle(const Step& step) {
  constexpr std::size_t PieceSize = 2;
  char buffer[4096];
  for (std::size_t at = 0; at < step.text.size(); at += PieceSize) {
    if (stop_ || !connection_.SendAll(step.text.substr(at, PieceSize))) return true;
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.milliseconds);
    for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now()) {
      const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
      const long got = connection_.Receive(buffer, sizeof buffer, left);
      if (got == 0) return true;
      if (got > 0) input_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  Fail("the client took the whole trickle of " + std::to_string(step.text.size()) + " bytes");
  return false;
}

bool FakeServer::Play(const Step& step) {
  switch (step.kind) {
    case Step::Kind::Accept:
      connection_ = listener_.Accept(StepWaitMs);
      input_.clear();
      if (!connection_.IsOpen()) Fail("no connection came");
      return connection_.IsOpen();
    case Step::Kind::Expect: {
      std::string line;
      if (!ReadLine(line)) {
        Fail("expected \"" + step.text + "\", got nothing (partial: \"" + Printable(input_) + "\")");
        return false;
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(line);
      }
      if (line != step.text) {
        Fail("expected \"" + step.text + "\", got \"" + Printable(line) + "\"");
        return false;
      }
      return true;
    }
    case Step::Kind::ExpectBytes: {
      if (!Fill(step.text.size())) {
        Fail("expected bytes \"" + Printable(step.text) + "\", got \"" + Printable(input_) + "\"");
        return false;
      }
      const std::string got = input_.substr(0, step.text.size());
      input_.erase(0, step.text.size());
      if (got != step.text) {
        Fail("expected bytes \"" + Printable(step.text) + "\", got \"" + Printable(got) + "\"");
        return false;
      }
      return true;
    }
    case Step::Kind::ExpectDataBlock: {
      std::string line;
      do {
        if (!ReadLine(line)) {
          Fail("expected a data block ending in \".\", got \"" + Printable(input_) + "\"");
          return false;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(line);
      } while (line != ".");
      return true;
    }
    case Step::Kind::ExpectTlsRecord: {
      // Record header: the type, version 3.x, two length bytes.
      constexpr std::size_t HeaderSize = 5;
      const std::string kind = step.text == "\x16" ? "<TLS handshake>" : "<TLS alert>";
      if (!Fill(HeaderSize) || input_[0] != step.text[0] || input_[1] != '\x03') {
        Fail("expected a " + kind + " record, got \"" + Printable(input_.substr(0, 16)) + "\"");
        return false;
      }
      const std::size_t length = static_cast<unsigned char>(input_[3]) * 256u + static_cast<unsigned char>(input_[4]);
      if (!Fill(HeaderSize + length)) {
        Fail("the TLS handshake record ended early");
        return false;
      }
      input_.erase(0, HeaderSize + length);
      const std::lock_guard<std::mutex> lock(mutex_);
      received_.push_back(kind);
      return true;
    }
    case Step::Kind::Send:
      if (!connection_.SendAll(step.text)) Fail("could not send \"" + Printable(step.text) + "\"");
      return true;
    case Step::Kind::Stall: {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.milliseconds);
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return true;
    }
    case Step::Kind::Trickle:
      return Trickle(step);
    case Step::Kind::Close:
      connection_.Close();
      return true;
    case Step::Kind::Reset:
      connection_.Reset();
      return true;
    case Step::Kind::ExpectClose:
      if (Fill(input_.size() + 1)) {
        Fail("expected the client to close, got \"" + Printable(input_) + "\"");
        return false;
      }
      connection_.Close();
      return true;
  }
  return false;
}

void FakeServer::WatchForUnexpected() {
  char buffer[4096];
  while (connection_.IsOpen()) {
    // One last look without waiting once the test has finished.
    const bool last = stop_;
    const long got = connection_.Receive(buffer, sizeof buffer, last ? 0 : PollMs);
    if (got == 0 || (got < 0 && last)) break;
    if (got > 0) {
      Fail("unexpected after the script: \"" + Printable(std::string(buffer, static_cast<std::size_t>(got))) + "\"");
    }
  }
}

void FakeServer::Run() {
  for (const Step& step : script_) {
    if (!Play(step)) break;
  }
  if (!input_.empty()) Fail("unexpected after the script: \"" + Printable(input_) + "\"");
  scriptDone_ = true;
  WatchForUnexpected();
  connection_.Close();
  listener_.Close();
}

}  // namespace nx::test
