/*
 * Dispatches the messages already waiting for the calling thread and returns without waiting for
 * more.
 */
#include "platform/MessageDispatch.h"

#include "platform/win32/Windows.h"

namespace nx::platform {

void DispatchPendingMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

}  // namespace nx::platform
