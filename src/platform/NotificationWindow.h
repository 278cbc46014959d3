#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/WinsockApi.h"

namespace nx::platform {

// The hidden window that receives lookup completions and socket events, owned
// by the thread that creates it. On Windows it is a message-only window of the
// system and its pump also dispatches the thread's other window messages.
// Elsewhere it is a stand-in: lookups finishing on other threads post to it;
// socket events are found by polling the sockets it watches when its owner
// pumps it. Like Windows Sockets, each event kind is reported once and
// re-enabled by the call that consumes it (a receive re-enables "readable", a
// send that would block re-enables "writable"), so a pump never spins on a
// condition nobody handles.
class NotificationWindow {
 public:
  NotificationWindow();
  ~NotificationWindow();
  NotificationWindow(const NotificationWindow&) = delete;
  NotificationWindow& operator=(const NotificationWindow&) = delete;

  // Queues a notification and wakes a pump; callable from any thread.
  void Post(Notification notification);
  // Waits up to timeoutMs (-1: no limit) until something is pending, then hands
  // every pending notification to handler in order. Returns how many there were.
  int Pump(int timeoutMs, const std::function<void(const Notification&)>& handler);

  // The system's window (its HWND on Windows); 0 where there is none.
  std::uintptr_t SystemHandle() const;

  // For the socket functions of this layer.
  // Posts to this window's queue; stays safe to call after the window is gone.
  std::function<void(Notification)> Poster() const;
  void Watch(SocketHandle socket, unsigned message, long events);
  void Unwatch(SocketHandle socket);
  void ConnectStarted(SocketHandle socket);
  void ConnectCompleted(SocketHandle socket);
  void ReadConsumed(SocketHandle socket);
  void WriteBlocked(SocketHandle socket);

 private:
  struct Watched {
    unsigned message = 0;
    long events = 0;
    bool connectPending = false;
    bool readArmed = false;
    bool writeArmed = false;
    bool closeReported = false;
  };

  void CollectSocketEvents(SocketHandle socket, Watched& watched, short revents);
  void PostSocketEvent(SocketHandle socket, const Watched& watched, long event, int error);

  struct Queue;
  std::shared_ptr<Queue> queue_;
  std::map<SocketHandle, Watched> watched_;
  // Socket events found by this thread, waiting for the next pump.
  std::vector<Notification> events_;
};

}  // namespace nx::platform
