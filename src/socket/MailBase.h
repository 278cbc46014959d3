#pragma once

#include <cstdint>

#include "socket/Socket.h"

namespace nx {

// The frame of a protocol client: open and greet on first need, say goodbye
// and close at the end. Descendants supply Login and Logout.
class TnxMailBase : public TskSocket {
 public:
  using TskSocket::TskSocket;

  virtual void Login() = 0;
  virtual void Logout() = 0;

  // Opens and logs in unless a socket is open.
  void EnsureConnected();
  // Logs out and closes when a socket is open.
  void Disconnect();

  std::int32_t TimeOut() { return TimeCounter().TimeOut(); }
  void SetTimeOut(std::int32_t seconds) { TimeCounter().SetTimeOut(seconds); }
  // How long a call bounded by TCallTimeBound may take; 0: no bound.
  std::int32_t MaxCallTime() { return TimeCounter().MaxCallTime(); }
  void SetMaxCallTime(std::int32_t seconds) { TimeCounter().SetMaxCallTime(seconds); }
};

}  // namespace nx
