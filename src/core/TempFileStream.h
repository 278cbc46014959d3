#pragma once

#include <string>

#include "core/Stream.h"

namespace nx {

// A read-write file stream on a new temporary file (prefix "nx"), deleted when
// the stream is destroyed unless DeleteOnFree has been switched off.
class TTempFileStream : public TFileStream {
 public:
  TTempFileStream();
  ~TTempFileStream() override;

  bool DeleteOnFree() const { return deleteOnFree_; }
  void SetDeleteOnFree(bool value) { deleteOnFree_ = value; }

 private:
  bool deleteOnFree_ = true;
};

}  // namespace nx
