/*
 * Supplies DispatchPendingMessages with an empty body: it returns at once.
 */
#include "platform/MessageDispatch.h"

namespace nx::platform {

void DispatchPendingMessages() {}

}  // namespace nx::platform
