#pragma once

namespace nx::platform {

// Lets the calling thread's pending window messages run during long work.
// Linux has no message queue on the script thread, so this does nothing there.
void DispatchPendingMessages();

}  // namespace nx::platform
