#pragma once

namespace nx::platform {

// True once the loader has begun detaching this module (the process ends or
// the module is freed). Static objects are destroyed after that, under the
// loader lock, where freeing another library is not safe.
bool ModuleDetaching();

}  // namespace nx::platform
