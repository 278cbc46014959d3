#include "core/TempFileStream.h"

#include <cstdio>

#include "core/Exception.h"
#include "platform/TempFile.h"

namespace nx {
namespace {

std::string NewTempFileName() {
  std::string error;
  std::string name = platform::CreateUniqueTempFile("nx", error);
  if (name.empty()) throw EFCreateError("Cannot create temporary file. " + error);
  return name;
}

}  // namespace

TTempFileStream::TTempFileStream() : TFileStream(NewTempFileName(), FileMode::Create) {}

TTempFileStream::~TTempFileStream() {
  CloseSilently();
  // A file that cannot be deleted is left behind; destruction must not fail.
  if (deleteOnFree_) std::remove(FileName().c_str());
}

}  // namespace nx
