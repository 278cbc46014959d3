/*
 * Brings notifications posted by other threads and socket events found by poll to one handler,
 * which Pump calls. Posts go through a locked queue; the socket table and found events have no
 * lock, so everything except posting belongs to a single thread. Reads and writes are reported
 * once per arming, so the owner must call ReadConsumed after reading and WriteBlocked after a
 * refused write to hear of the next chance. ConnectStarted or ConnectCompleted sets a watched
 * socket going.
 */
#include "platform/NotificationWindow.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nx::platform {

// Shared with lookups running on other threads, so it lives until the last of them ends.
struct NotificationWindow::Queue {
  std::mutex mutex;
  std::deque<Notification> pending;
  // Atomic because Take reads it without the lock.
  std::atomic<bool> posted{false};
  int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  Queue() {
    if (wakeFd < 0) throw std::runtime_error("Cannot create a notification window");
  }
  ~Queue() { ::close(wakeFd); }
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // The flag and the descriptor change together under the lock, so the
  // descriptor is readable exactly while the flag is set.
  void Post(Notification notification) {
    const std::lock_guard<std::mutex> lock(mutex);
    pending.push_back(std::move(notification));
    // An earlier post already made the descriptor readable, and it stays so until the next Drain.
    if (posted.exchange(true)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
  }

  // Cheap when nothing was posted: no system call.
  std::deque<Notification> Take() {
    if (!posted.load()) return {};
    return Drain();
  }

  // Also used when poll reports the descriptor, whatever the flag said then.
  std::deque<Notification> Drain() {
    const std::lock_guard<std::mutex> lock(mutex);
    std::uint64_t count = 0;
    // Reading resets the event counter, so that poll can block again; the descriptor is
    // non-blocking, so this returns at once even if nothing was written.
    [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
    posted = false;
    return std::exchange(pending, {});
  }
};

NotificationWindow::NotificationWindow() : queue_(std::make_shared<Queue>()) {}

NotificationWindow::~NotificationWindow() = default;

void NotificationWindow::Post(Notification notification) { queue_->Post(std::move(notification)); }

std::function<void(Notification)> NotificationWindow::Poster() const {
  // The function holds the queue itself and not the window, so a lookup may still post after the
  // window is gone; nobody then receives the notification.
  return [queue = queue_](Notification notification) { queue->Post(std::move(notification)); };
}

// Notifications arrive through the queue alone.
std::uintptr_t NotificationWindow::SystemHandle() const { return 0; }

void NotificationWindow::Watch(SocketHandle socket, unsigned message, long events) {
  // Watching a socket again replaces its message and event mask but keeps its armed and pending
  // flags.
  Watched& watched = watched_[socket];
  watched.message = message;
  watched.events = events;
}

void NotificationWindow::Unwatch(SocketHandle socket) { watched_.erase(socket); }

void NotificationWindow::ConnectStarted(SocketHandle socket) {
  if (auto it = watched_.find(socket); it != watched_.end()) it->second.connectPending = true;
}

void NotificationWindow::ConnectCompleted(SocketHandle socket) {
  auto it = watched_.find(socket);
  if (it == watched_.end()) return;
  it->second.connectPending = false;
  it->second.readArmed = true;
  // These are the same two events a connect found complete by poll gives; they wait in events_ for
  // the next Pump.
  PostSocketEvent(socket, it->second, EventConnect, 0);
  PostSocketEvent(socket, it->second, EventWrite, 0);
}

void NotificationWindow::ReadConsumed(SocketHandle socket) {
  if (auto it = watched_.find(socket); it != watched_.end() && !it->second.connectPending) {
    // An ended connection stays readable, so arming it again after its close was reported would
    // repeat the close at every Pump.
    it->second.readArmed = !it->second.closeReported;
  }
}

void NotificationWindow::WriteBlocked(SocketHandle socket) {
  if (auto it = watched_.find(socket); it != watched_.end()) it->second.writeArmed = true;
}

void NotificationWindow::PostSocketEvent(SocketHandle socket, const Watched& watched, long event, int error) {
  // An event outside the mask is dropped, although the caller has already changed the armed flags.
  if ((watched.events & event) == 0) return;
  Notification notification;
  notification.message = watched.message;
  notification.handle = static_cast<std::uintptr_t>(socket);
  // Error 10061 with EventConnect (16) gives 0x274D0010, from which NotificationError returns
  // 10061 and NotificationEvent 16.
  notification.lParam = (static_cast<std::uint32_t>(error) << 16) | static_cast<std::uint32_t>(event);
  events_.push_back(std::move(notification));
}

void NotificationWindow::CollectSocketEvents(SocketHandle socket, Watched& watched, short revents) {
  const bool writableOrFailed = (revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
  if (watched.connectPending && writableOrFailed) {
    int error = 0;
    socklen_t length = sizeof error;
    // A finished connect is writable whether it succeeded or not; SO_ERROR tells which, with 0 for
    // success.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    watched.connectPending = false;
    if (error != 0) {
      PostSocketEvent(socket, watched, EventConnect, ToWinsockError(error));
      return;
    }
    watched.readArmed = true;
    PostSocketEvent(socket, watched, EventConnect, 0);
    PostSocketEvent(socket, watched, EventWrite, 0);
    // Data that has already arrived is found by the next poll, now that reading is armed.
    return;
  }
  if (watched.writeArmed && writableOrFailed) {
    watched.writeArmed = false;
    PostSocketEvent(socket, watched, EventWrite, 0);
  }
  if (watched.readArmed && (revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    // Only an end or an error of the connection needs a look at what is there.
    if ((revents & (POLLRDHUP | POLLERR | POLLHUP)) == 0) {
      watched.readArmed = false;
      PostSocketEvent(socket, watched, EventRead, 0);
      return;
    }
    char byte;
    // Data can still be unread when the peer has ended. Peeking leaves the byte in place, so the
    // read is reported first and the close only after ReadConsumed, once nothing is left.
    const auto peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0) {
      watched.readArmed = false;
      PostSocketEvent(socket, watched, EventRead, 0);
    } else if (peeked == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      // Zero bytes is an orderly end and carries error 0. A would-block or interrupted result
      // never gets here and leaves the read armed.
      const int error = peeked == 0 ? 0 : ToWinsockError(errno);
      watched.readArmed = false;
      watched.closeReported = true;
      PostSocketEvent(socket, watched, EventClose, error);
    }
  }
}

int NotificationWindow::Pump(int timeoutMs, const std::function<void(const Notification&)>& handler) {
  std::deque<Notification> ready = queue_->Take();
  // Waiting is skipped when something is ready, including events that ConnectCompleted stored.
  if (ready.empty() && events_.empty()) {
    std::vector<pollfd> fds;
    // The wake descriptor is entry 0, which is why the socket loop below starts at 1.
    fds.push_back({queue_->wakeFd, POLLIN, 0});
    for (const auto& [socket, watched] : watched_) {
      short interest = 0;
      if (watched.readArmed) interest |= POLLIN | POLLRDHUP;
      if (watched.writeArmed || watched.connectPending) interest |= POLLOUT;
      // poll reports a hang-up even when not asked, so a socket with nothing armed must stay out
      // or each wait would end at once.
      if (interest != 0) fds.push_back({socket, interest, 0});
    }
    const int polled = ::poll(fds.data(), fds.size(), timeoutMs);
    if (polled > 0) {
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto it = watched_.find(fds[i].fd);
        if (it != watched_.end()) CollectSocketEvents(fds[i].fd, it->second, fds[i].revents);
      }
    }
    if (polled > 0 && (fds[0].revents & POLLIN) != 0) ready = queue_->Drain();
  }
  // Events found on the sockets come after what other threads posted.
  for (Notification& event : events_) ready.push_back(std::move(event));
  // Cleared before the handler runs, because a handler may add events through ConnectCompleted;
  // those wait for the next Pump.
  events_.clear();
  // Unwatching a socket inside the handler does not withdraw its notifications already in this
  // batch.
  for (const Notification& notification : ready) handler(notification);
  return static_cast<int>(ready.size());
}

}  // namespace nx::platform
