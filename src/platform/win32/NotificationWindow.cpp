// A message-only window of the system. The socket library posts lookup
// completions and socket events to it; notifications posted from other
// threads wait in a queue and wake its owner with a message. A pump dispatches
// every message of the owner thread, so a script host's own windows keep
// working while a connection waits. Watched sockets need no bookkeeping here:
// the socket library re-enables its events itself.
#include "platform/NotificationWindow.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/win32/AbortiveClose.h"
#include "platform/win32/AddressLookup.h"
#include "platform/win32/LookupAreas.h"
#include "platform/win32/Windows.h"

namespace nx::platform {

namespace {

// Private messages of the window, outside the socket notifications' numbers.
constexpr UINT WakeMessage = WM_APP + 1;
constexpr UINT CloseMessage = WM_APP + 2;
constexpr char ClassName[] = "NewsvaneNotificationWindow";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&WindowProcedure), &module);
  return module;
}

// The window class lives while windows of it do: a class a module leaves
// registered would outlive the module's code if the module were freed.
std::mutex classMutex;
int classUsers = 0;

bool UseClass() {
  const std::lock_guard<std::mutex> lock(classMutex);
  if (classUsers == 0) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ThisModule();
    windowClass.lpszClassName = ClassName;
    if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  ++classUsers;
  return true;
}

void ReleaseClass() {
  const std::lock_guard<std::mutex> lock(classMutex);
  if (--classUsers == 0) ::UnregisterClassA(ClassName, ThisModule());
}

void DestroyOwnWindow(HWND window) {
  ::DestroyWindow(window);
  ReleaseClass();
}

}  // namespace

namespace {

// What the window and the notifications posted to it share.
struct WindowQueue {
  std::mutex mutex;
  std::deque<Notification> pending;
  HWND window = nullptr;  // null once the window is gone
  DWORD owner = ::GetCurrentThreadId();

  void Post(Notification notification) {
    const std::lock_guard<std::mutex> lock(mutex);
    pending.push_back(std::move(notification));
    if (window != nullptr) ::PostMessageA(window, WakeMessage, 0, 0);
  }

  std::deque<Notification> Take() {
    const std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(pending, {});
  }
};

}  // namespace

struct NotificationWindow::Queue : WindowQueue {};

namespace {

// The window keeps its queue alive until it is destroyed.
using QueueReference = std::shared_ptr<WindowQueue>;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* queue = reinterpret_cast<QueueReference*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case HostLookupMessage:
    case ServiceLookupMessage:
    case AddressLookupMessage:
    case SocketEventMessage: {
      if (queue == nullptr) break;
      Notification notification;
      notification.message = message;
      notification.handle = static_cast<std::uintptr_t>(wParam);
      notification.lParam = static_cast<std::uint32_t>(lParam);
      if (message == AddressLookupMessage) TakeAddressLookupResult(notification);
      else if (message != SocketEventMessage) TakeLookupResult(notification);
      if (message == SocketEventMessage && notification.lParam == static_cast<std::uint32_t>(EventClose)) {
        notification.lParam |= std::uint32_t{AbortiveCloseError(notification.handle)} << 16;
      }
      const std::lock_guard<std::mutex> lock((*queue)->mutex);
      (*queue)->pending.push_back(std::move(notification));
      return 0;
    }
    case WakeMessage:
      return 0;
    case CloseMessage:
      DestroyOwnWindow(window);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      delete queue;
      return 0;
    default:
      break;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

NotificationWindow::NotificationWindow() : queue_(std::make_shared<Queue>()) {
  if (!UseClass()) throw std::runtime_error("Cannot create a notification window");
  const HWND window =
      ::CreateWindowExA(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
  if (window == nullptr) {
    ReleaseClass();
    throw std::runtime_error("Cannot create a notification window");
  }
  ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new QueueReference(std::static_pointer_cast<WindowQueue>(queue_))));
  const std::lock_guard<std::mutex> lock(queue_->mutex);
  queue_->window = window;
}

// Only the owner thread may destroy the window; any other asks the owner to.
NotificationWindow::~NotificationWindow() {
  HWND window = nullptr;
  {
    const std::lock_guard<std::mutex> lock(queue_->mutex);
    window = std::exchange(queue_->window, nullptr);
  }
  if (::GetCurrentThreadId() == queue_->owner) {
    DestroyOwnWindow(window);
  } else {
    ::PostMessageA(window, CloseMessage, 0, 0);
  }
}

std::uintptr_t NotificationWindow::SystemHandle() const {
  const std::lock_guard<std::mutex> lock(queue_->mutex);
  return reinterpret_cast<std::uintptr_t>(queue_->window);
}

void NotificationWindow::Post(Notification notification) { queue_->Post(std::move(notification)); }

std::function<void(Notification)> NotificationWindow::Poster() const {
  return [queue = queue_](Notification notification) { queue->Post(std::move(notification)); };
}

void NotificationWindow::Watch(SocketHandle, unsigned, long) {}

void NotificationWindow::Unwatch(SocketHandle) {}

void NotificationWindow::ConnectStarted(SocketHandle) {}

void NotificationWindow::ConnectCompleted(SocketHandle) {}

void NotificationWindow::ReadConsumed(SocketHandle) {}

void NotificationWindow::WriteBlocked(SocketHandle) {}

// Dispatches the thread's messages one at a time until a notification is
// pending or the time is up. It stops at the first message that brought one:
// the caller has work to do, and what else is queued is dispatched by the next
// pump, so no empty look at the queue follows every socket event. A quit
// request met on the way is handed back to the thread's own loop once the
// wait is over.
int NotificationWindow::Pump(int timeoutMs, const std::function<void(const Notification&)>& handler) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  bool quit = false;
  WPARAM quitCode = 0;
  std::deque<Notification> ready;
  for (;;) {
    MSG message;
    const bool got = ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    if (got && message.message == WM_QUIT) {
      quit = true;
      quitCode = message.wParam;
      continue;
    }
    if (got) {
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ready = queue_->Take();
    if (!ready.empty()) break;
    if (got) continue;
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      wait = static_cast<DWORD>(left);
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  for (const Notification& notification : ready) handler(notification);
  return static_cast<int>(ready.size());
}

}  // namespace nx::platform
