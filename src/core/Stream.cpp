#include "core/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/Exception.h"
#include "platform/FileName.h"

namespace nx {

std::int64_t TStream::Size() {
  // The size is found by seeking to the end, so the position must be put back for the caller.
  const std::int64_t position = Position();
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // With count 0 the source is rewound first, and Size leaves it at the start for the loop. 150000
  // bytes then go as 65536, 65536 and 18928. A source that ends early raises EReadError after the
  // earlier chunks have been written.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  char buffer[65536];
  std::int64_t left = count;
  while (left > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof buffer));
    source.ReadBuffer(buffer, chunk);
    WriteBuffer(buffer, chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
  return count;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // The position may lie past the end, where the subtraction below would wrap around.
  if (position_ >= data_.size()) return 0;
  const std::size_t n = std::min(count, data_.size() - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  // Writing nothing past the end must not fill the gap.
  if (count == 0) return 0;
  const std::size_t end = position_ + count;
  // Appending avoids zeroing bytes that are overwritten at once. Otherwise resize fills a gap with
  // zeros: 3 bytes, position 5 and a write of 2 give 7 bytes, with zeros at offsets 3 and 4.
  if (position_ == data_.size()) {
    data_.append(static_cast<const char*>(buffer), count);
  } else {
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + position_, buffer, count);
  }
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == SeekOrigin::Current) base = static_cast<std::int64_t>(position_);
  if (origin == SeekOrigin::End) base = static_cast<std::int64_t>(data_.size());
  // Offset -4 from the end of 10 bytes gives 6; a target before the start becomes 0, not an error.
  const std::int64_t target = base + offset;
  // Like a file, a memory stream may be positioned past its end; the gap fills on write.
  position_ = static_cast<std::size_t>(std::max<std::int64_t>(target, 0));
  return static_cast<std::int64_t>(position_);
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  position_ = std::min(position_, data_.size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LimitCapacity(std::size_t most) {
  // A copy holds only the content; shrink_to_fit is a mere request.
  if (data_.capacity() > most) std::string(data_).swap(data_);
}

void TMemoryStream::Assign(std::string text) {
  data_ = std::move(text);
  position_ = 0;
}

std::string TMemoryStream::Release() {
  position_ = 0;
  // The exchange leaves an empty string behind, which a bare move does not promise.
  return std::exchange(data_, std::string());
}

void TMemoryStream::LoadFromFile(const std::string& fileName, platform::TTextForm form) {
  // A directory opens for reading here, and some files open but fail to
  // read: each is a file whose bytes cannot be had, reported as one.
  const auto cannotOpen = [&fileName](int osError) {
    return EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(osError), osError);
  };
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(fileName, "rb", form), &std::fclose);
  if (file == nullptr) throw cannotOpen(errno);
  std::string bytes;
  char chunk[65536];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, count);
  if (std::ferror(file.get()) != 0) throw cannotOpen(errno);
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName, platform::TTextForm form) const {
  TFileStream out(fileName, FileMode::Create, form);
  out.WriteBuffer(data_.data(), data_.size());
  out.Close();
}

namespace {
const char* FopenMode(FileMode mode) {
  switch (mode) {
    case FileMode::Create: return "w+b";
    case FileMode::OpenRead: return "rb";
    // "r+b" serves write-only use too, because the "w" modes would truncate the file.
    case FileMode::OpenWrite:
    case FileMode::OpenReadWrite: return "r+b";
  }
  return "rb";
}
}  // namespace

TFileStream::TFileStream(const std::string& fileName, FileMode mode, platform::TTextForm form) : fileName_(fileName) {
  file_ = platform::OpenFile(fileName, FopenMode(mode), form);
  if (file_ == nullptr) {
    const int osError = errno;
    const std::string reason = std::strerror(osError);
    if (mode == FileMode::Create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + reason, osError);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + reason, osError);
  }
}

TFileStream::~TFileStream() { CloseSilently(); }

void TFileStream::Close() {
  if (file_ == nullptr) return;
  // Cleared before fclose, because even a failed fclose ends the FILE and the destructor must not
  // close it again.
  std::FILE* file = std::exchange(file_, nullptr);
  if (std::fclose(file) != 0) {
    const int osError = errno;
    throw EWriteError("Cannot write file \"" + fileName_ + "\". " + std::strerror(osError), osError);
  }
}

// Safe to repeat: a derived destructor may close first, and the base destructor then finds nothing
// to do.
void TFileStream::CloseSilently() noexcept {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  if (file_ == nullptr) return 0;
  return std::fread(buffer, 1, count, file_);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  if (file_ == nullptr) return 0;
  // C streams need a Seek between reading and writing, so callers who change direction must seek
  // first.
  return std::fwrite(buffer, 1, count, file_);
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  if (file_ == nullptr) return 0;
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  if (std::fseek(file_, static_cast<long>(offset), whence) != 0) throw EStreamError("Stream seek error");
  return static_cast<std::int64_t>(std::ftell(file_));
}

}  // namespace nx
