// The notification queue of the Windows build. Sockets are not bound on this
// platform yet (see WinsockApi.cpp), so no socket is ever watched for events:
// the window carries what is posted to it, from any thread.
#include "platform/NotificationWindow.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace nx::platform {

struct NotificationWindow::Queue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Notification> pending;

  void Post(Notification notification) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      pending.push_back(std::move(notification));
    }
    posted.notify_all();
  }

  std::deque<Notification> Take(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto ready = [this] { return !pending.empty(); };
    if (timeoutMs < 0) posted.wait(lock, ready);
    else posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    return std::exchange(pending, {});
  }
};

NotificationWindow::NotificationWindow() : queue_(std::make_shared<Queue>()) {}

NotificationWindow::~NotificationWindow() = default;

void NotificationWindow::Post(Notification notification) { queue_->Post(std::move(notification)); }

std::function<void(Notification)> NotificationWindow::Poster() const {
  return [queue = queue_](Notification notification) { queue->Post(std::move(notification)); };
}

void NotificationWindow::Watch(SocketHandle socket, unsigned message, long events) {
  Watched& watched = watched_[socket];
  watched.message = message;
  watched.events = events;
}

void NotificationWindow::Unwatch(SocketHandle socket) { watched_.erase(socket); }

void NotificationWindow::ConnectStarted(SocketHandle socket) {
  if (auto it = watched_.find(socket); it != watched_.end()) it->second.connectPending = true;
}

void NotificationWindow::ConnectCompleted(SocketHandle socket) {
  if (auto it = watched_.find(socket); it != watched_.end()) it->second.connectPending = false;
}

void NotificationWindow::ReadConsumed(SocketHandle) {}

void NotificationWindow::WriteBlocked(SocketHandle) {}

int NotificationWindow::Pump(int timeoutMs, const std::function<void(const Notification&)>& handler) {
  const std::deque<Notification> ready = queue_->Take(timeoutMs);
  for (const Notification& notification : ready) handler(notification);
  return static_cast<int>(ready.size());
}

}  // namespace nx::platform
