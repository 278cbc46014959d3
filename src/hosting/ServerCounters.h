#pragma once

#include <atomic>

#include "platform/AutoTypes.h"

namespace nx::hosting {

// The in-process server's two counters, live objects and factory locks,
// changed by interlocked operations from any thread.
class TServerCounters {
 public:
  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  void Lock(bool lock) { lock ? ++locks_ : --locks_; }
  // S_OK when nothing is alive and no lock is held, S_FALSE otherwise.
  platform::HRESULT CanUnloadNow() const {
    return objects_ == 0 && locks_ == 0 ? platform::S_OK : platform::S_FALSE;
  }

 private:
  std::atomic<long> objects_{0};
  std::atomic<long> locks_{0};
};

// Counts one object for its lifetime.
class TCountedObject {
 public:
  explicit TCountedObject(TServerCounters& counters) : counters_(counters) { counters_.ObjectCreated(); }
  ~TCountedObject() { counters_.ObjectDestroyed(); }
  TCountedObject(const TCountedObject&) = delete;
  TCountedObject& operator=(const TCountedObject&) = delete;

 private:
  TServerCounters& counters_;
};

}  // namespace nx::hosting
