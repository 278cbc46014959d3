#pragma once

namespace nx::platform {

// The calling thread's code of the last failed system operation, kept apart
// from errno so that cleanup calls after a failure cannot overwrite it.
int GetLastError();
void SetLastError(int code);

}  // namespace nx::platform
